// Number reading of arbitrary texts: never crashes, and agrees with the C
// library wherever a text is a plain decimal numeral.
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "pkg_core/int_extension.h"
#include "pkg_core/string_extension.h"

namespace {

namespace SE = pkg_core::StringExtension;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// [+-]? digits+ : the decimal form of the integer parse.
bool isDecimalInteger(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  // A lone sign ends here, and a second sign fails the digit test below.
  if (s.empty()) return false;
  for (char c : s)
    if (!isDigit(c)) return false;
  return true;
}

// [+-]? (digits [. digits*] | . digits) ([eE] [+-]? digits)? : the numeral form of the
// floating parse.
bool isDecimalNumeral(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++fracDigits;
  }
  // Digits on one side of the point are enough, so "5." and ".5" pass while "." does not.
  if (intDigits + fracDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == s.size();
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string_view trimmed = SE::trim(text);

  const auto i = SE::tryParseInt(text);
  const auto d = SE::tryParseDouble(text);
  const std::int64_t asInt = SE::toInt(text);
  const double asDouble = SE::toDouble(text);
  const auto bytes = pkg_core::IntExtension::tryParseBytes(text);

  if (i) {
    check(asInt == *i, "toInt takes the integer parse first");
    check(SE::tryParseInt(std::to_string(*i)) == i, "integer round trip");
  }
  // NaN is left out because it never compares equal to itself.
  if (d && !std::isnan(*d)) check(asDouble == *d, "toDouble takes the floating parse first");
  if (!d && i) check(asDouble == static_cast<double>(*i), "toDouble falls back to the integer");
  if (!i && !d && !bytes) check(asInt == 0 && asDouble == 0.0, "unreadable texts read as zero");
  // The size reading counts only when there is neither an integer nor a finite floating value, so
  // both of those take precedence.
  if (bytes && !i && !(d && std::isfinite(*d))) check(asInt == *bytes, "toInt falls back to sizes");

  if (isDecimalInteger(trimmed)) {
    std::string_view digits = trimmed;
    // from_chars accepts a leading minus but not a plus. Indexing is fine because the grammar
    // guarantees at least one digit.
    if (digits[0] == '+') digits.remove_prefix(1);
    std::int64_t expected = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), expected);
    if (r.ec == std::errc()) {
      check(i && *i == expected, "decimal integer agrees with from_chars");
    } else {
      // For example, 9223372036854775808 is one past the 64-bit maximum and must give no value,
      // not a wrapped or clamped one.
      check(!i, "an out-of-range decimal integer has no value");
    }
  }
  if (isDecimalNumeral(trimmed)) {
    check(d.has_value(), "every decimal numeral is read");
    // strtod needs a terminating null, which a string_view does not promise, hence the copy.
    const std::string numeral(trimmed);
    const double expected = std::strtod(numeral.c_str(), nullptr);
    check(*d == expected || (std::isnan(*d) && std::isnan(expected)),
          "decimal numeral agrees with strtod");
  } else if (d) {
    std::string_view rest = trimmed;
    // Only one sign is dropped, so "-Infinity" passes but "--Infinity" does not.
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) rest.remove_prefix(1);
    check(rest == "NaN" || rest == "Infinity", "only numerals, NaN and Infinity are read");
  }
  return 0;
}
