/*
 * Wraps errors, warnings, breadcrumbs, progress and exceptions in a RunMessage and sends them
 * through a port, with errorText() supplying the words for exceptions that carry no stack trace.
 */
#include "pkg_simple_runner/send_port_extension.h"

#include "pkg_simple_runner/line_rule.h"
#include "pkg_simple_runner/traced_error.h"

namespace pkg_simple_runner {

void SendPortExtension::sendError(const SendPort& port, const std::string& text, bool bold) {
  port.send(RunMessage{pkg_core_ui::RVLogInfo(pkg_core::ErrorSeverity::error, text, bold)});
}

void SendPortExtension::sendWarning(const SendPort& port, const std::string& text) {
  port.send(RunMessage{pkg_core_ui::RVLogInfo(pkg_core::ErrorSeverity::warning, text, true)});
}

void SendPortExtension::sendBreadCrumb(const SendPort& port, const std::string& text) {
  port.send(RunMessage{BreadCrumb{text, false}});
}

void SendPortExtension::sendProgress(const SendPort& port, int current, int total) {
  port.send(RunMessage{ProgressEvent{current, total, false}});
}

// An exception_ptr can only be inspected by rethrowing it. Thrown strings are returned as they
// are, and a null pointer of either kind becomes the word null.
std::string errorText(std::exception_ptr error) {
  if (!error) return "null";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return text ? text : "null";
  } catch (...) {
    return "Unknown error";
  }
}

void SendPortExtension::sendException(const SendPort& port, std::exception_ptr error) {
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const TracedError& traced) {
      // With a trace, message and trace travel as one event. Without one, control drops to the
      // loop below, as for other types, where a two-line message becomes two error entries.
      if (!traced.stackTrace().empty()) {
        port.send(RunMessage{ExceptionEvent{traced.what(), traced.stackTrace()}});
        return;
      }
    } catch (...) {
    }
  }
  for (const std::string& line : splitLines(errorText(error))) sendError(port, line);
}

}  // namespace pkg_simple_runner
