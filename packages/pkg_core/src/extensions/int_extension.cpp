/*
 * Reads a size with a unit into whole bytes: "1.5 KiB" gives 1.5 * 1024 = 1536 and "2 MB" gives
 * 2000000. The first number found counts, text before it is ignored, and the first character after
 * it, blanks aside, selects the unit.
 */
#include "pkg_core/int_extension.h"

#include <cmath>

#include "pkg_core/rv_regexes.h"
#include "pkg_core/string_extension.h"

namespace pkg_core::IntExtension {

std::optional<std::int64_t> tryParseBytes(std::string_view text) {
  const auto match = reDouble().firstMatch(text);
  if (!match) return std::nullopt;
  const std::string_view number = text.substr(match->position, match->length);
  const auto a = StringExtension::tryParseDouble(number);
  if (!a) return std::nullopt;
  const std::string_view rest = StringExtension::trim(StringExtension::afterFirst(text, number));
  // A number without a unit is no size; plain numbers are left to the other parsers.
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
  // The unit's place in kUnits is its power: B is 0, K is 1, M is 2.
  for (std::size_t k = 0; k < index; ++k) power *= base;
  const double bytes = std::trunc(*a * power);
  // Checked before the cast, which is undefined out of range. The upper literal rounds to 2^63 as
  // a double, hence ">=".
  if (!std::isfinite(bytes) || bytes >= 9223372036854775807.0 || bytes < -9223372036854775808.0) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(bytes);
}

}  // namespace pkg_core::IntExtension
