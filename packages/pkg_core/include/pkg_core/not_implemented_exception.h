#pragma once

#include <stdexcept>
#include <string>

namespace pkg_core {

// A case that is not supported. what() is the text form
// "NotImplementedException: message=" + message.
class NotImplementedException : public std::runtime_error {
 public:
  explicit NotImplementedException(std::string message)
      : std::runtime_error("NotImplementedException: message=" + message),
        message_(std::move(message)) {}
  const std::string& message() const { return message_; }
  std::string toString() const { return what(); }

 private:
  std::string message_;
};

}  // namespace pkg_core
