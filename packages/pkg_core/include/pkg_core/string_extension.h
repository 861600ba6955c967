// Operations on texts (UTF-8). Positions and lengths count UTF-16 code units
// (see utf16.h); comparisons are by code unit; whitespace is the Unicode
// white-space set.
//
// Cutting operations return views into their argument: keep the argument alive
// while the view is used. Number reading never fails and never allocates:
// toInt/toDouble give 0 / 0.0 for unreadable texts, the tryParse functions give
// no value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pkg_core {

// Slice with negative positions counted from the end; never fails.
std::string stringSlice(std::string_view s, std::int64_t start,
                        std::optional<std::int64_t> end = std::nullopt);

namespace StringExtension {

inline bool equals(std::string_view s, std::string_view other) { return s == other; }
inline bool notEquals(std::string_view s, std::string_view other) { return s != other; }
inline bool notStartsWith(std::string_view s, std::string_view text) {
  return !s.starts_with(text);
}

// -1, 0 or 1. Lower-cases A-Z and the Latin-1 capitals U+00C0-U+00D6 and
// U+00D8-U+00DE only, then compares by UTF-16 code unit; the shorter text first.
int compareToIgnoreCase(std::string_view s, std::string_view other);

// Code units [start, end); end defaults to, and is clamped at, the length.
// Throws std::out_of_range when start is negative or beyond the end.
std::string getRange(std::string_view s, std::int64_t start,
                     std::optional<std::int64_t> end = std::nullopt);
inline std::string slice(std::string_view s, std::int64_t start,
                         std::optional<std::int64_t> end = std::nullopt) {
  return stringSlice(s, start, end);
}

// Each returns `s` itself when the marker does not occur.
std::string_view beforeFirst(std::string_view s, std::string_view text);
std::string_view beforeLast(std::string_view s, std::string_view text);
std::string_view afterFirst(std::string_view s, std::string_view text);
// afterFirst(start), then beforeFirst(end) of that.
std::string_view between(std::string_view s, std::string_view start, std::string_view end);

std::string prefix(std::string_view s, std::string_view text);  // text + s
std::string suffix(std::string_view s, std::string_view text);  // s + text
std::string surround(std::string_view s);                       // "/" + s + "/"

// Leading and trailing whitespace removed.
std::string_view trim(std::string_view s);
// Every run of two or more whitespace characters becomes one blank.
std::string trimMid(std::string_view s);
// trim, then trimMid.
std::string trimAll(std::string_view s);
// Every "--" becomes U+00AD, except when `s` is exactly "--".
std::string resolveSoftHyphen(std::string_view s);

// Integer parse: optional sign and decimal digits, or "0x"/"0X" and hexadecimal
// digits, whitespace around. No value on anything else or on 64-bit overflow.
std::optional<std::int64_t> tryParseInt(std::string_view s);
// Floating parse: decimal with optional fraction and exponent, "NaN", "Infinity",
// optionally signed, whitespace around. Out-of-range magnitudes give the
// infinities or zero.
std::optional<double> tryParseDouble(std::string_view s);

// Integer parse; else the floating parse truncated toward zero (a finite value
// beyond the 64-bit range is clamped, NaN and the infinities are unreadable);
// else IntExtension::tryParseBytes; else 0.
std::int64_t toInt(std::string_view s);
// Floating parse; else integer parse; else tryParseBytes; else 0.0.
double toDouble(std::string_view s);

}  // namespace StringExtension

// Whether `cp` is a Unicode white-space character (the trim and regex \s set).
bool isWhitespace(char32_t cp);

}  // namespace pkg_core
