#pragma once

#include <optional>
#include <string>

namespace pkg_core_ui {

struct PlatformUtil {
  // "USER", else "USERNAME", else the variable literally named "%username%";
  // none when none is set. Read once per process.
  static const std::optional<std::string>& username();
};

}  // namespace pkg_core_ui
