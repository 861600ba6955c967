#pragma once

#include <cstdint>

namespace rur_eridu {

inline bool isWhitespace(std::uint8_t c) {
  return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

inline bool isDelimiter(std::uint8_t c) {
  switch (c) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
      return true;
    default:
      return false;
  }
}

// A regular run also ends where a comment starts.
inline bool isRegular(std::uint8_t c) { return !isWhitespace(c) && !isDelimiter(c) && c != '%'; }

inline bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace rur_eridu
