#pragma once

// The words of PDF syntax as every reader of raw bytes or tokens sees them:
// where a token ends, numbers, and the keywords that end a value.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "char_class.h"

namespace rur_eridu {

// Where the token that starts at `p` (not white space) ends: a comment runs
// to the end of its line; literal strings (nested, with escapes) and hex
// strings are single tokens, so keywords inside them do nothing; "<<" and
// ">>" are one token, any other delimiter one byte; regular bytes run on.
inline std::size_t tokenEnd(const std::uint8_t* data, std::size_t size, std::size_t p) {
  const std::uint8_t c = data[p++];
  if (c == '%') {
    while (p < size && data[p] != '\r' && data[p] != '\n') ++p;
  } else if (c == '(') {
    int depth = 1;
    while (p < size && depth > 0) {
      const std::uint8_t b = data[p++];
      if (b == '\\') {
        if (p < size) ++p;
      } else if (b == '(') {
        ++depth;
      } else if (b == ')') {
        --depth;
      }
    }
  } else if (c == '<') {
    if (p < size && data[p] == '<') {
      ++p;
    } else {
      while (p < size && data[p] != '>') ++p;
      if (p < size) ++p;
    }
  } else if (c == '>') {
    if (p < size && data[p] == '>') ++p;
  } else if (!isDelimiter(c)) {
    while (p < size && isRegular(data[p])) ++p;
  }
  return p;
}

// "endobj", "stream", "xref", ...: a keyword that ends a value.
bool isStructuralKeyword(std::string_view text);
// Integer of a whole token, or nullopt.
std::optional<std::int64_t> parseInteger(std::string_view text);
// Number of a whole token (PDF syntax: sign, digits, one point), or nullopt.
std::optional<double> parseNumber(std::string_view text);

}  // namespace rur_eridu
