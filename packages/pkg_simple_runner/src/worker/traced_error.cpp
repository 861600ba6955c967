/*
 * Records the call stack as text when a TracedError is constructed, one numbered frame per line.
 */
#include "pkg_simple_runner/traced_error.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace pkg_simple_runner {

std::string currentStackTrace(int skipFrames) {
  void* frames[64];
  const int count = backtrace(frames, 64);
  // backtrace_symbols() returns one allocated block, so a single free releases the strings too.
  std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames, count),
                                                       &std::free);
  if (!symbols) return {};
  std::string trace;
  // Numbering restarts after the skipped frames: with skipFrames at 2, frame 2 is printed as #0.
  for (int i = skipFrames; i < count; ++i) {
    if (!trace.empty()) trace += '\n';
    trace += '#';
    trace += std::to_string(i - skipFrames);
    trace += "  ";
    trace += symbols.get()[i];
  }
  return trace;
}

TracedError::TracedError(const std::string& message)
    : std::runtime_error(message), stackTrace_(currentStackTrace(2)) {}

}  // namespace pkg_simple_runner
