/*
 * Takes the user name from the first of three environment variables that is set, even if empty,
 * and keeps that answer.
 */
#include "pkg_core_ui/platform_util.h"

#include <cstdlib>

namespace pkg_core_ui {

const std::optional<std::string>& PlatformUtil::username() {
  static const std::optional<std::string> name = []() -> std::optional<std::string> {
    for (const char* variable : {"USER", "USERNAME", "%username%"}) {
      if (const char* value = std::getenv(variable)) return std::string(value);
    }
    return std::nullopt;
  }();
  return name;
}

}  // namespace pkg_core_ui
