/*
 * Logs the exception a listener threw, using what() for a std::exception and a fixed text for
 * other types.
 */
#include "pkg_flux/rv_action.h"

#include <string>

#include "pkg_core/logging.h"

namespace pkg_flux::detail {

void logListenerFailure(const std::exception_ptr& error) {
  static const pkg_core::Logger log("RVAction");
  std::string text = "unknown exception";
  try {
    // An exception_ptr cannot be inspected directly; rethrowing lets the catch clauses pick the
    // type.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  log.severe("Action listener threw: " + text, text);
}

}  // namespace pkg_flux::detail
