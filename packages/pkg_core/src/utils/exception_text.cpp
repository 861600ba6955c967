#include "pkg_core/exception_text.h"

namespace pkg_core {

std::string describe(const std::exception_ptr& error) {
  // Rethrowing a null pointer is undefined.
  if (!error) return "no failure";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace pkg_core
