#pragma once

#include <exception>
#include <string>

#include "pkg_simple_runner/message_port.h"

namespace pkg_simple_runner {

// The operations a job uses on its run's port. An info line is a plain
// SendPort::send of a text.
class SendPortExtension {
 public:
  // An error entry, bold only on request.
  static void sendError(const SendPort& port, const std::string& text, bool bold = false);
  // A warning entry, always bold.
  static void sendWarning(const SendPort& port, const std::string& text);
  static void sendBreadCrumb(const SendPort& port, const std::string& text);
  static void sendProgress(const SendPort& port, int current, int total);
  // A failure that carries a stack trace crosses whole as an ExceptionEvent;
  // anything else is sent as plain error lines of its text.
  static void sendException(const SendPort& port, std::exception_ptr error);
};

// The text form of a thrown value: what() of an exception, the text of a
// thrown string, else a generic description.
std::string errorText(std::exception_ptr error);

}  // namespace pkg_simple_runner
