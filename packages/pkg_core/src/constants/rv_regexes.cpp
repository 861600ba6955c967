/*
 * Finds white-space runs and decimal numbers by scanning bytes. firstMatch tries the pattern's
 * matcher at each offset from the left and stops at the first non-zero length, while a matcher
 * measures only the text that begins at its offset.
 */
#include "pkg_core/rv_regexes.h"

#include "pkg_core/string_extension.h"
#include "pkg_core/utf16.h"

namespace pkg_core {
namespace {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t multipleSpacesAt(std::string_view s, std::size_t i) {
  std::size_t j = i, count = 0;
  while (j < s.size()) {
    const utf16::Decoded d = utf16::decodeAt(s, j);
    if (!isWhitespace(d.codePoint) || (d.codePoint == 0xFFFD && d.bytes == 1)) break;
    j += d.bytes;
    ++count;
  }
  // Counts characters, not bytes: a single U+00A0 takes two bytes but is no match.
  return count >= 2 ? j - i : 0;
}

std::size_t doubleAt(std::string_view s, std::size_t i) {
  std::size_t j = i;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  std::size_t k = j;
  while (k < s.size() && isDigit(s[k])) ++k;
  // A point belongs to the number only when a digit follows: "5." matches as "5", ".5" as a whole,
  // "1.2.3" as "1.2".
  if (k < s.size() && s[k] == '.' && k + 1 < s.size() && isDigit(s[k + 1])) {
    k += 1;
    while (k < s.size() && isDigit(s[k])) ++k;
  } else if (k == j) {
    return 0;  // \d+ needs a digit
  }
  if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
    std::size_t e = k + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    // k moves past the exponent only when it has digits, so "3em" still matches as "3".
    if (e < s.size() && isDigit(s[e])) {
      while (e < s.size() && isDigit(s[e])) ++e;
      k = e;
    }
  }
  return k - i;
}

constexpr SharedPattern kMultipleSpaces(R"(\s{2,})", multipleSpacesAt);
constexpr SharedPattern kDouble(R"(([+-]?\d*\.?\d+(?:[eE][+-]?\d+)?))", doubleAt);

}  // namespace

std::optional<PatternMatch> SharedPattern::firstMatch(std::string_view text) const {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const std::size_t n = matchAt_(text, i)) return PatternMatch{i, n};
  }
  return std::nullopt;
}

const SharedPattern& reMultipleSpaces() { return kMultipleSpaces; }
const SharedPattern& reDouble() { return kDouble; }

}  // namespace pkg_core
