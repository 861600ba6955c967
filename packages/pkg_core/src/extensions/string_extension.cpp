#include "pkg_core/string_extension.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "pkg_core/int_extension.h"
#include "pkg_core/utf16.h"

namespace pkg_core {

// ASCII is answered first as the common case. U+FEFF counts as well, so trim also removes a byte
// order mark.
bool isWhitespace(char32_t c) {
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

namespace {

// Byte length of the white-space character at `i`, 0 when there is none.
std::size_t whitespaceAt(std::string_view s, std::size_t i) {
  // Requires i < s.size().
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return isWhitespace(c) ? 1 : 0;
  const utf16::Decoded d = utf16::decodeAt(s, i);
  return (d.bytes > 1 && isWhitespace(d.codePoint)) ? d.bytes : 0;
}

// Byte length of the white-space character ending just before `end`, 0 when none.
std::size_t whitespaceBefore(std::string_view s, std::size_t end) {
  // Requires end > 0.
  const unsigned char c = static_cast<unsigned char>(s[end - 1]);
  if (c < 0x80) return isWhitespace(c) ? 1 : 0;
  // Steps back over at most three continuation bytes to reach the lead byte. The decoded character
  // must end exactly at `end`; otherwise the last byte is a stray one and not white space.
  std::size_t i = end - 1;
  while (i > 0 && end - i < 4 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  const utf16::Decoded d = utf16::decodeAt(s, i);
  return (i + d.bytes == end && d.bytes > 1 && isWhitespace(d.codePoint)) ? d.bytes : 0;
}

}  // namespace

std::string stringSlice(std::string_view s, std::int64_t start, std::optional<std::int64_t> end) {
  const bool ascii = utf16::isAscii(s);
  const auto n = static_cast<std::int64_t>(ascii ? s.size() : utf16::length(s));
  // Negative positions are shifted before clamping: on "hello", -3 becomes 2 and gives "llo",
  // while -9 becomes -4 and is then raised to 0.
  if (start < 0) start += n;
  std::int64_t stop = n;
  if (end) {
    std::int64_t e = *end;
    if (e < 0) e += n;
    stop = std::min(n, e);
  }
  start = std::max<std::int64_t>(start, 0);
  if (start >= stop) return {};
  if (ascii) return std::string(s.substr(start, stop - start));
  return utf16::substring(s, static_cast<std::size_t>(start), static_cast<std::size_t>(stop));
}

namespace StringExtension {

namespace {

// Yields the UTF-16 code units of a UTF-8 text, lower-cased as compareToIgnoreCase wants.
class FoldedUnits {
 public:
  explicit FoldedUnits(std::string_view s) : s_(s) {}
  bool next(char16_t& out) {
    // The second half of a surrogate pair goes out before more text is read. Zero can mean "none"
    // because a low half is at least 0xDC00.
    if (pendingLow_ != 0) {
      out = pendingLow_;
      pendingLow_ = 0;
      return true;
    }
    if (i_ >= s_.size()) return false;
    const utf16::Decoded d = utf16::decodeAt(s_, i_);
    i_ += d.bytes;
    char32_t cp = d.codePoint;
    if (d.units == 2) {
      // U+1F600 gives v = 0xF600, hence the units 0xD83D and 0xDE00.
      const char32_t v = cp - 0x10000;
      out = static_cast<char16_t>(0xD800 + (v >> 10));
      pendingLow_ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
      return true;
    }
    // U+00D7 is the multiplication sign; adding 0x20 would turn it into the division sign U+00F7.
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) cp += 0x20;
    out = static_cast<char16_t>(cp);
    return true;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
  char16_t pendingLow_ = 0;
};

}  // namespace

int compareToIgnoreCase(std::string_view s, std::string_view other) {
  FoldedUnits a(s), b(other);
  for (;;) {
    char16_t ca, cb;
    // Both sides advance before either result is tested, which keeps them at the same unit.
    // Comparing units rather than code points puts U+1F600 (first unit 0xD83D) before U+FF01.
    const bool ha = a.next(ca), hb = b.next(cb);
    if (!ha || !hb) return ha ? 1 : (hb ? -1 : 0);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
}

std::string getRange(std::string_view s, std::int64_t start, std::optional<std::int64_t> end) {
  const bool ascii = utf16::isAscii(s);
  const auto n = static_cast<std::int64_t>(ascii ? s.size() : utf16::length(s));
  // Unlike stringSlice, a negative end is not counted from the back: it stays below any valid
  // start and throws. A start equal to the length is allowed and gives an empty text.
  const std::int64_t stop = end ? std::min(*end, n) : n;
  if (start < 0 || start > stop) {
    throw std::out_of_range("RangeError: start " + std::to_string(start) +
                            " is not in the range 0.." + std::to_string(stop));
  }
  if (ascii) return std::string(s.substr(start, stop - start));
  return utf16::substring(s, static_cast<std::size_t>(start), static_cast<std::size_t>(stop));
}

std::string_view beforeFirst(std::string_view s, std::string_view text) {
  // An empty marker is found at 0, so the result is empty; beforeLast finds it at the end and
  // returns the whole text.
  const auto pos = s.find(text);
  return pos == std::string_view::npos ? s : s.substr(0, pos);
}

std::string_view beforeLast(std::string_view s, std::string_view text) {
  const auto pos = s.rfind(text);
  return pos == std::string_view::npos ? s : s.substr(0, pos);
}

std::string_view afterFirst(std::string_view s, std::string_view text) {
  const auto pos = s.find(text);
  return pos == std::string_view::npos ? s : s.substr(pos + text.size());
}

std::string_view between(std::string_view s, std::string_view start, std::string_view end) {
  // A missing start marker leaves the whole text to be cut at `end`: "a;b" between "=" and ";"
  // gives "a".
  return beforeFirst(afterFirst(s, start), end);
}

std::string prefix(std::string_view s, std::string_view text) {
  std::string out;
  out.reserve(s.size() + text.size());
  out.append(text).append(s);
  return out;
}

std::string suffix(std::string_view s, std::string_view text) {
  std::string out;
  out.reserve(s.size() + text.size());
  out.append(s).append(text);
  return out;
}

std::string surround(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.append("/").append(s).append("/");
  return out;
}

std::string_view trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e) {
    const std::size_t w = whitespaceAt(s, b);
    if (w == 0) break;
    b += w;
  }
  // For an all-blank text the first loop has already moved b up to e, so this one does not run and
  // the view is empty.
  while (e > b) {
    const std::size_t w = whitespaceBefore(s, e);
    if (w == 0) break;
    e -= w;
  }
  return s.substr(b, e - b);
}

std::string trimMid(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t w = whitespaceAt(s, i);
    if (w == 0) {
      // Copying byte by byte is sound for longer characters too: their continuation bytes are not
      // taken for white space.
      out += s[i++];
      continue;
    }
    const std::size_t runStart = i;
    std::size_t count = 0;
    while (i < s.size() && (w = whitespaceAt(s, i)) != 0) {
      i += w;
      ++count;
    }
    // A lone white-space character keeps its form, so a single tab or U+00A0 stays; "a \t b"
    // becomes "a b".
    if (count >= 2) {
      out += ' ';
    } else {
      out.append(s.substr(runStart, i - runStart));
    }
  }
  return out;
}

// The ends go first, as trimMid alone would leave one blank there for a longer run.
std::string trimAll(std::string_view s) { return trimMid(trim(s)); }

std::string resolveSoftHyphen(std::string_view s) {
  if (s == "--") return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    // Pairs are taken from the left: "---" becomes one soft hyphen followed by "-".
    if (s[i] == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      out += "\xC2\xAD";
      i += 2;
    } else {
      out += s[i++];
    }
  }
  return out;
}

namespace {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// ASCII fast path before the full Unicode trim.
inline std::string_view trimFast(std::string_view s) {
  // Only the ends matter to trim, so two visible ASCII characters there prove that nothing would
  // be cut.
  if (!s.empty() && static_cast<unsigned char>(s.front()) > 0x20 &&
      static_cast<unsigned char>(s.front()) < 0x80 && static_cast<unsigned char>(s.back()) > 0x20 &&
      static_cast<unsigned char>(s.back()) < 0x80) {
    return s;
  }
  return trim(s);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decimal exponent estimate of a valid decimal numeral, for values from_chars
// cannot represent: positive means overflow, otherwise underflow.
bool numeralOverflows(std::string_view num) {
  std::size_t i = 0;
  long long intDigits = 0, leadingFracZeros = 0;
  bool seenNonZero = false;
  for (; i < num.size() && isDigit(num[i]); ++i) {
    if (num[i] != '0') seenNonZero = true;
    // Leading zeros do not count: "007" has one integer digit.
    if (seenNonZero) ++intDigits;
  }
  if (i < num.size() && num[i] == '.') {
    ++i;
    for (; i < num.size() && isDigit(num[i]); ++i) {
      if (!seenNonZero && num[i] == '0')
        ++leadingFracZeros;
      else
        seenNonZero = true;
    }
  }
  long long exp = 0;
  if (i < num.size() && (num[i] == 'e' || num[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < num.size() && (num[i] == '+' || num[i] == '-')) neg = num[i++] == '-';
    for (; i < num.size() && isDigit(num[i]); ++i) {
      // Stops growing an absurdly long exponent before it could overflow; by then its sign alone
      // decides.
      if (exp < 100000000) exp = exp * 10 + (num[i] - '0');
    }
    if (neg) exp = -exp;
  }
  // Power of ten of the first non-zero digit: "25e400" gives 2 - 1 + 400 = 401 and overflows,
  // "0.05e-400" gives -1 - 1 - 400 = -402 and underflows.
  const long long magnitude = intDigits > 0 ? intDigits - 1 + exp : -leadingFracZeros - 1 + exp;
  return magnitude > 0;
}

}  // namespace

std::optional<std::int64_t> tryParseInt(std::string_view s) {
  s = trimFast(s);
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    ++i;
  }
  if (i >= s.size()) return std::nullopt;
  std::uint64_t magnitude = 0;
  // At least one digit must follow the prefix; a bare "0x" goes on to the decimal loop and fails
  // at the "x".
  if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    i += 2;
    for (; i < s.size(); ++i) {
      const int v = hexValue(s[i]);
      if (v < 0) return std::nullopt;
      // With one of the top four bits set, multiplying by 16 would push it out. Sixteen F digits
      // still fit and read as -1.
      if (magnitude >> 60) return std::nullopt;
      magnitude = magnitude * 16 + static_cast<unsigned>(v);
    }
    // Hexadecimal texts may name the full 64-bit pattern.
    const auto value = static_cast<std::int64_t>(magnitude);
    return negative ? static_cast<std::int64_t>(0 - magnitude) : value;
  }
  for (; i < s.size(); ++i) {
    if (!isDigit(s[i])) return std::nullopt;
    const unsigned d = static_cast<unsigned>(s[i] - '0');
    // Tests the room for the next digit before multiplying, as unsigned overflow would wrap
    // unnoticed.
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
    magnitude = magnitude * 10 + d;
  }
  constexpr std::uint64_t kMax =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    // The negative side reaches one further, to -9223372036854775808. Subtracting from 0 in
    // unsigned arithmetic yields it without a signed overflow.
    if (magnitude > kMax + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - magnitude);
  }
  if (magnitude > kMax) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

std::optional<double> tryParseDouble(std::string_view s) {
  s = trimFast(s);
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    ++i;
  }
  const std::string_view rest = s.substr(i);
  // A sign before NaN is accepted and has no effect.
  if (rest == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (rest == "Infinity") {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  // from_chars reads exactly the numeral grammar (digits with an optional point,
  // then an optional exponent) once its own words (inf, nan) and a second sign
  // are ruled out by the first character.
  if (rest.empty() || !(isDigit(rest[0]) || rest[0] == '.')) return std::nullopt;
  double value = 0.0;
  // from_chars stops at the first character it cannot use, so "12 kB" leaves r.ptr short of the
  // end and gives no value.
  const auto r =
      std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
  // Text after the numeral fails the parse, also when the numeral is out of range.
  if (r.ptr != rest.data() + rest.size()) return std::nullopt;
  // The error code is the same for too large and too small and leaves value unset, so the
  // numeral's own digits decide.
  if (r.ec == std::errc::result_out_of_range) {
    value = numeralOverflows(rest) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc()) {
    return std::nullopt;
  }
  // Applied last, so that "-0" gives -0.0 and "-1e400" negative infinity.
  return negative ? -value : value;
}

std::int64_t toInt(std::string_view s) {
  if (auto i = tryParseInt(s)) return *i;
  // Reached by "12.9", which gives 12, and by integers too long for 64 bits, which are clamped
  // below. The bounds are tested first because casting an out-of-range double is undefined.
  if (auto d = tryParseDouble(s); d && std::isfinite(*d)) {
    const double t = std::trunc(*d);
    if (t >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (t <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
  }
  // Takes texts with a unit: "1.5K" gives 1500.
  if (auto b = IntExtension::tryParseBytes(s)) return *b;
  return 0;
}

double toDouble(std::string_view s) {
  // The floating parse comes first to keep fractions; "0x10" fails it at the "x" and is read as
  // 16.0 by the integer parse.
  if (auto d = tryParseDouble(s)) return *d;
  if (auto i = tryParseInt(s)) return static_cast<double>(*i);
  if (auto b = IntExtension::tryParseBytes(s)) return static_cast<double>(*b);
  return 0.0;
}

}  // namespace StringExtension
}  // namespace pkg_core
