/*
 * Decides whether a whole token is a number or a keyword that ends a value. Both parsers check the
 * characters first and only then let std::from_chars compute the value, so "1e5" and "inf" give
 * nullopt. Failure, overflow included, is reported through nullopt.
 */
#include "pdf_syntax.h"

#include <charconv>
#include <cmath>

namespace rur_eridu {

// Matches by prefix, so "endobj7" counts too; "obj" must match exactly, or "object" would count.
bool isStructuralKeyword(std::string_view t) {
  return t.starts_with("endobj") || t.starts_with("stream") || t.starts_with("endstream") ||
         t == "obj" || t.starts_with("xref") || t.starts_with("trailer") ||
         t.starts_with("startxref");
}

std::optional<std::int64_t> parseInteger(std::string_view t) {
  if (t.empty()) return std::nullopt;
  std::size_t i = 0;
  if (t[0] == '+' || t[0] == '-') i = 1;
  if (i == t.size()) return std::nullopt;
  for (std::size_t j = i; j < t.size(); ++j) {
    if (!isDigit(static_cast<std::uint8_t>(t[j]))) return std::nullopt;
  }
  std::int64_t v = 0;
  // from_chars takes a minus but no plus, so only the plus is skipped.
  const char* b = t.data() + (t[0] == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(b, t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<double> parseNumber(std::string_view t) {
  std::size_t i = 0, digits = 0, points = 0;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) i = 1;
  for (std::size_t j = i; j < t.size(); ++j) {
    const char c = t[j];
    if (c == '.') {
      ++points;
    } else if (isDigit(static_cast<std::uint8_t>(c))) {
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  // Lets "4." and ".5" through, but not "." or "1.2.3".
  if (digits == 0 || points > 1) return std::nullopt;
  const bool negative = !t.empty() && t[0] == '-';
  double v = 0;
  auto [p, ec] = std::from_chars(t.data() + i, t.data() + t.size(), v);
  if (ec == std::errc::result_out_of_range) return std::nullopt;
  if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

}  // namespace rur_eridu
