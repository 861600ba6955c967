#pragma once

#include <string>

namespace pkg_simple_runner {

// Writes `text` to a new temporary file beside `path`, flushes it, then
// renames it over `path`, so a failure keeps the earlier file. Throws
// std::system_error naming the step that failed.
void writeFileSafely(const std::string& path, const std::string& text);

}  // namespace pkg_simple_runner
