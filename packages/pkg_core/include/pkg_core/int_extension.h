#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pkg_core::IntExtension {

// Bytes of a size text such as "1.5 KiB" (1536) or "2MB" (2000000): the first
// decimal number in the text, then a unit letter of "BKMGTPEZY" (only the first
// character of the rest counts, either case); base 1024 when the rest holds an
// "i", else 1000. No value for a bare number, an unknown unit, or a size beyond
// the 64-bit range.
std::optional<std::int64_t> tryParseBytes(std::string_view text);

}  // namespace pkg_core::IntExtension
