#pragma once

#include <stdexcept>
#include <string>

namespace pkg_simple_runner {

// A failure that keeps the call stack of the place it was made, so the run
// log can show where a job went wrong.
class TracedError : public std::runtime_error {
 public:
  explicit TracedError(const std::string& message);
  TracedError(const std::string& message, std::string stackTrace)
      : std::runtime_error(message), stackTrace_(std::move(stackTrace)) {}

  // Frames separated by "\n"; empty when none could be taken.
  const std::string& stackTrace() const { return stackTrace_; }

 private:
  std::string stackTrace_;
};

// The current call stack as text, one frame a line.
std::string currentStackTrace(int skipFrames = 1);

}  // namespace pkg_simple_runner
