// One run-log entry: an immutable value, safe to make on any thread and to copy
// to another.
#pragma once

#include <string>

#include "pkg_core/error_severity.h"
#include "pkg_core/rv_formatters_mixin.h"

namespace pkg_core_ui {

class RVLogInfo : public pkg_core::RVFormattersMixin {
 public:
  // Takes a new version-4 UUID and the local time of construction.
  RVLogInfo(pkg_core::ErrorSeverity severity, std::string message, bool bold = false);

  const std::string& id() const { return id_; }
  const std::string& time() const { return time_; }
  const std::string& message() const { return message_; }
  pkg_core::ErrorSeverity severity() const { return severity_; }
  bool bold() const { return bold_; }

  // time, two blanks, message
  std::string toString() const;

 private:
  std::string id_;
  std::string time_;
  std::string message_;
  pkg_core::ErrorSeverity severity_;
  bool bold_;
};

}  // namespace pkg_core_ui
