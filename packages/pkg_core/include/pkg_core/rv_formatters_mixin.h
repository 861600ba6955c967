#pragma once

#include <cstdint>
#include <string>

namespace pkg_core {

class RVFormattersMixin {
 public:
  // Local time of `milliseconds` after the epoch as "2026-12-15 09:05:03.042";
  // "--" below 1.
  static std::string formatTimestamp(std::int64_t milliseconds);
};

}  // namespace pkg_core
