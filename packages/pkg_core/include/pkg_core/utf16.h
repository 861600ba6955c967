// Text positions in UTF-16 code units over UTF-8 texts.
//
// Texts are UTF-8 std::string everywhere; where an operation counts positions or
// lengths, it counts UTF-16 code units (a character outside the Basic Multilingual
// Plane counts 2). A byte that is not part of valid UTF-8 counts as one unit and is
// copied unchanged. Cutting between the two halves of a pair yields U+FFFD for the
// half that is kept, so results stay valid UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pkg_core::utf16 {

// Number of UTF-16 code units of `s`.
std::size_t length(std::string_view s);

// The code units [start, end) of `s`; requires start <= end <= length(s).
std::string substring(std::string_view s, std::size_t start, std::size_t end);

// Decodes the sequence at byte `i` of `s`: its code point (U+FFFD for a byte that
// is not valid UTF-8), its length in bytes (at least 1) and in UTF-16 units (1 or 2).
struct Decoded {
  char32_t codePoint;
  std::uint8_t bytes;
  std::uint8_t units;
};
Decoded decodeAt(std::string_view s, std::size_t i);

// True when every byte is below 0x80 (positions are then byte offsets).
bool isAscii(std::string_view s);

void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace pkg_core::utf16
