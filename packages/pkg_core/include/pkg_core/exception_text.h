#pragma once

#include <exception>
#include <string>

namespace pkg_core {

// The text of a failure caught as an exception_ptr, for a log line or a
// message: what() of a std::exception, "unknown failure" for anything else
// thrown, "no failure" for a null pointer.
std::string describe(const std::exception_ptr& error);

}  // namespace pkg_core
