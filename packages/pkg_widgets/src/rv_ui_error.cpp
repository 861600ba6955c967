/*
 * Turns an exception into a severe log record, then hands it to one process-wide handler, or to
 * platform_engine::reportUncaughtError when none is set.
 */
#include "pkg_widgets/rv_ui_error.h"

#include <string>

#include "pkg_core/logging.h"
#include "platform_engine/uncaught_error.h"

namespace pkg_widgets {

namespace {
RVUiErrorHandler& handler() {
  static RVUiErrorHandler h;
  return h;
}

// An exception_ptr can't be inspected directly, so it is rethrown here to reach its text; a null
// one gives "no error".
std::string describe(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
  return "no error";
}
}  // namespace

void setUiErrorHandler(RVUiErrorHandler h) { handler() = std::move(h); }

void reportUiError(std::string_view where, std::exception_ptr error) noexcept {
  try {
    const std::string text = describe(error);
    pkg_core::Logger("RVWidgets").severe(std::string(where) + " failed: " + text, text);
    // Logging comes first, so the record is written even if the handler throws.
    if (handler()) {
      handler()(where, error);
    } else {
      platform_engine::reportUncaughtError(error);
    }
  } catch (...) {
    // A failing report must not become the next uncaught error.
  }
}

}  // namespace pkg_widgets
