/*
 * Formats Unix milliseconds as local time; values below 1 and times localtime_r cannot convert
 * give "--".
 */
#include "pkg_core/rv_formatters_mixin.h"

#include <cstdio>
#include <ctime>

namespace pkg_core {

std::string RVFormattersMixin::formatTimestamp(std::int64_t milliseconds) {
  if (milliseconds < 1) return "--";
  // 1500 splits into second 1 and ".500"; the check above keeps both parts from being negative.
  const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
  std::tm tm{};
  if (localtime_r(&seconds, &tm) == nullptr) return "--";
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d",
                              tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                              tm.tm_sec, static_cast<int>(milliseconds % 1000));
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace pkg_core
