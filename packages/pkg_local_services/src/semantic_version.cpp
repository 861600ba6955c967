/*
 * Parses, prints and orders semantic versions. Parsing cuts the text from the right, first the
 * build part, then the pre-release, then the three numbers, and each piece is checked by a helper
 * that throws with the whole text in its message. Ordering uses the numbers and then the
 * pre-release identifiers, relying on the checks made during parsing.
 */
#include "pkg_local_services/semantic_version.h"

#include <algorithm>
#include <charconv>

namespace pkg_local_services {
namespace {

// Empty text is not a number, so "1..3" is refused by readNumber.
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isIdentifierChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

[[noreturn]] void fail(std::string_view text) {
  throw SemanticVersionFormatException("Not a semantic version: \"" + std::string(text) + "\"");
}

// "0" passes and "01" fails. A number above the 64-bit range also fails, through the error code of
// from_chars.
std::uint64_t readNumber(std::string_view part, std::string_view whole) {
  if (!allDigits(part) || (part.size() > 1 && part[0] == '0')) fail(whole);
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (ec != std::errc() || end != part.data() + part.size()) fail(whole);
  return value;
}

// Splits at dots and refuses empty identifiers, so "alpha..1" and "alpha." fail. The flag applies
// to pre-releases: there "01" fails, but "01a" passes because it is not all digits.
std::vector<std::string> readIdentifiers(std::string_view part, std::string_view whole,
                                         bool numericWithoutLeadingZero) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = part.find('.', start);
    std::string_view id =
        part.substr(start, dot == std::string_view::npos ? part.npos : dot - start);
    if (id.empty() || !std::all_of(id.begin(), id.end(), isIdentifierChar)) fail(whole);
    if (numericWithoutLeadingZero && allDigits(id) && id.size() > 1 && id[0] == '0') fail(whole);
    out.emplace_back(id);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

// Numbers are compared as text, so their length cannot overflow: "9" is below "10" because it is
// shorter, and equal lengths compare digit by digit. This needs identifiers without leading zeros,
// which parse ensures for pre-releases.
std::strong_ordering compareIdentifier(const std::string& a, const std::string& b) {
  bool an = allDigits(a), bn = allDigits(b);
  if (an && bn) {
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  // A numeric identifier ranks below one with letters: "1" comes before "alpha".
  if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::string joinDots(const std::vector<std::string>& ids) {
  std::string s;
  for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? "." : "") + ids[i];
  return s;
}

}  // namespace

// Stores the parts unchecked; the format rules are applied in parse.
SemanticVersion::SemanticVersion(std::uint64_t major, std::uint64_t minor, std::uint64_t patch,
                                 std::vector<std::string> preRelease,
                                 std::vector<std::string> build)
    : major_(major),
      minor_(minor),
      patch_(patch),
      preRelease_(std::move(preRelease)),
      build_(std::move(build)) {}

SemanticVersion SemanticVersion::parse(std::string_view text) {
  std::string_view rest = text;
  std::vector<std::string> build;
  // The build goes first because it may contain a '-': in "1.2.3+a-b" the dash belongs to the
  // build, not to a pre-release.
  if (auto plus = rest.find('+'); plus != rest.npos) {
    build = readIdentifiers(rest.substr(plus + 1), text, false);
    rest = rest.substr(0, plus);
  }
  std::vector<std::string> pre;
  // The first dash ends the numbers; later ones stay in the identifiers, so "1.0.0-x-y" has the
  // single identifier "x-y".
  if (auto dash = rest.find('-'); dash != rest.npos) {
    pre = readIdentifiers(rest.substr(dash + 1), text, true);
    rest = rest.substr(0, dash);
  }
  auto d1 = rest.find('.');
  if (d1 == rest.npos) fail(text);
  auto d2 = rest.find('.', d1 + 1);
  if (d2 == rest.npos) fail(text);
  return SemanticVersion(readNumber(rest.substr(0, d1), text),
                         readNumber(rest.substr(d1 + 1, d2 - d1 - 1), text),
                         readNumber(rest.substr(d2 + 1), text), std::move(pre), std::move(build));
}

std::string SemanticVersion::toString() const {
  std::string s =
      std::to_string(major_) + "." + std::to_string(minor_) + "." + std::to_string(patch_);
  if (!preRelease_.empty()) s += "-" + joinDots(preRelease_);
  if (!build_.empty()) s += "+" + joinDots(build_);
  return s;
}

// The build is not compared: "1.0.0+a" and "1.0.0+b" come out equal.
std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto c = a.major_ <=> b.major_; c != 0) return c;
  if (auto c = a.minor_ <=> b.minor_; c != 0) return c;
  if (auto c = a.patch_ <=> b.patch_; c != 0) return c;
  // A release outranks every pre-release of the same numbers.
  if (a.preRelease_.empty() || b.preRelease_.empty())
    return b.preRelease_.size() == a.preRelease_.size() ? std::strong_ordering::equal
           : a.preRelease_.empty()                      ? std::strong_ordering::greater
                                                        : std::strong_ordering::less;
  std::size_t n = std::min(a.preRelease_.size(), b.preRelease_.size());
  for (std::size_t i = 0; i < n; ++i)
    if (auto c = compareIdentifier(a.preRelease_[i], b.preRelease_[i]); c != 0) return c;
  // With a common beginning, the longer list ranks higher: "1.0.0-alpha" is below "1.0.0-alpha.1".
  return a.preRelease_.size() <=> b.preRelease_.size();
}

}  // namespace pkg_local_services
