#include "pkg_core/int_extension.h"

#include <cmath>

#include "pkg_core/string_extension.h"

namespace pkg_core::IntExtension {
namespace {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of a match of [+-]?\d*\.?\d+(?:[eE][+-]?\d+)? starting exactly at `i`, or 0.
std::size_t numberMatchAt(std::string_view s, std::size_t i) {
  std::size_t j = i;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  std::size_t k = j;
  while (k < s.size() && isDigit(s[k])) ++k;
  if (k < s.size() && s[k] == '.' && k + 1 < s.size() && isDigit(s[k + 1])) {
    k += 1;
    while (k < s.size() && isDigit(s[k])) ++k;
  } else if (k == j) {
    return 0;  // \d+ needs at least one digit
  }
  if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
    std::size_t e = k + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    if (e < s.size() && isDigit(s[e])) {
      while (e < s.size() && isDigit(s[e])) ++e;
      k = e;
    }
  }
  return k - i;
}

}  // namespace

std::optional<std::int64_t> tryParseBytes(std::string_view text) {
  std::string_view number;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const std::size_t n = numberMatchAt(text, i)) {
      number = text.substr(i, n);
      break;
    }
  }
  if (number.empty()) return std::nullopt;
  const auto a = StringExtension::tryParseDouble(number);
  if (!a) return std::nullopt;
  const std::string_view rest = StringExtension::trim(StringExtension::afterFirst(text, number));
  if (rest.empty()) return std::nullopt;
  char unit = rest[0];
  if (unit >= 'a' && unit <= 'z') unit = static_cast<char>(unit - 'a' + 'A');
  constexpr std::string_view kUnits = "BKMGTPEZY";
  const auto index = kUnits.find(unit);
  if (index == std::string_view::npos) return std::nullopt;
  // Lower-casing maps 'I' and U+0130 to texts holding "i".
  const bool binary = rest.find_first_of("iI") != std::string_view::npos ||
                      rest.find("\xC4\xB0") != std::string_view::npos;
  const double base = binary ? 1024.0 : 1000.0;
  double power = 1.0;
  for (std::size_t k = 0; k < index; ++k) power *= base;
  const double bytes = std::trunc(*a * power);
  if (!std::isfinite(bytes) || bytes >= 9223372036854775807.0 || bytes < -9223372036854775808.0) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(bytes);
}

}  // namespace pkg_core::IntExtension
