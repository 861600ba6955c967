#pragma once

#include <exception>
#include <string>

namespace pkg_locale {

// The message of a failure handed over as an exception_ptr, for the log.
inline std::string errorText(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown failure";
}

}  // namespace pkg_locale
