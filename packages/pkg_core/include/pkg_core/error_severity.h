#pragma once

#include <string_view>

namespace pkg_core {

// Declaration order matters: the run-log viewer colours an entry by position.
enum class ErrorSeverity { critical, error, warning, info, ok };

// "ErrorSeverity.error"
constexpr std::string_view toString(ErrorSeverity s) {
  switch (s) {
    case ErrorSeverity::critical:
      return "ErrorSeverity.critical";
    case ErrorSeverity::error:
      return "ErrorSeverity.error";
    case ErrorSeverity::warning:
      return "ErrorSeverity.warning";
    case ErrorSeverity::info:
      return "ErrorSeverity.info";
    case ErrorSeverity::ok:
      return "ErrorSeverity.ok";
  }
  return "ErrorSeverity.unknown";
}

}  // namespace pkg_core
