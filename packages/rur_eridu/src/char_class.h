#pragma once

#include <array>
#include <cstdint>

namespace rur_eridu {

namespace char_class_detail {
enum : std::uint8_t { kWhitespace = 1, kDelimiter = 2, kRegular = 4 };

// One table lookup per byte: the tokenizer asks for every byte of the file.
constexpr std::array<std::uint8_t, 256> makeTable() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t k = 0;
    if (c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32) {
      k = kWhitespace;
    } else if (c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
               c == '}' || c == '/') {
      k = kDelimiter;
    } else if (c != '%') {
      // A regular run also ends where a comment starts.
      k = kRegular;
    }
    t[static_cast<std::size_t>(c)] = k;
  }
  return t;
}
inline constexpr std::array<std::uint8_t, 256> kTable = makeTable();
}  // namespace char_class_detail

inline bool isWhitespace(std::uint8_t c) {
  return char_class_detail::kTable[c] & char_class_detail::kWhitespace;
}

inline bool isDelimiter(std::uint8_t c) {
  return char_class_detail::kTable[c] & char_class_detail::kDelimiter;
}

inline bool isRegular(std::uint8_t c) {
  return char_class_detail::kTable[c] & char_class_detail::kRegular;
}

inline bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit; -1 for any other byte.
inline int hexDigit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace rur_eridu
