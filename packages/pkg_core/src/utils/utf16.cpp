/*
 * Measures and cuts UTF-8 text in UTF-16 code units. length and substring walk the text with
 * decodeAt, which tells how many bytes a sequence takes and how many units it counts for: 2 from
 * U+10000 up, else 1. Pure ASCII skips the walk, as bytes and units then agree.
 */
#include "pkg_core/utf16.h"

#include <cstring>

namespace pkg_core::utf16 {

bool isAscii(std::string_view s) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    // Any set top bit among the eight bytes means non-ASCII; memcpy reads them without needing
    // alignment.
    if (w & 0x8080808080808080ULL) return false;
  }
  for (; i < n; ++i) {
    if (p[i] & 0x80) return false;
  }
  return true;
}

// i must lie inside s. A malformed byte comes back as U+FFFD with one byte taken, so a walk moves
// on even through broken text.
Decoded decodeAt(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  const std::size_t n = s.size();
  if (c < 0x80) return {c, 1, 1};
  const auto cont = [&](std::size_t k) { return k < n && (b(k) & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
    return {static_cast<char32_t>(((c & 0x1F) << 6) | (b(i + 1) & 0x3F)), 2, 1};
  }
  if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
    const char32_t cp = ((c & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
    // Refuses overlong forms and surrogates: E0 80 80 decodes to 0, falls through and takes one
    // byte only.
    if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) return {cp, 3, 1};
  }
  if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
    const char32_t cp = ((c & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) |
                        (b(i + 3) & 0x3F);
    if (cp >= 0x10000 && cp <= 0x10FFFF) return {cp, 4, 2};
  }
  return {0xFFFD, 1, 1};
}

std::size_t length(std::string_view s) {
  if (isAscii(s)) return s.size();
  std::size_t units = 0;
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decodeAt(s, i);
    units += d.units;
    i += d.bytes;
  }
  return units;
}

// U+20AC takes the third branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string substring(std::string_view s, std::size_t start, std::size_t end) {
  if (start >= end) return {};
  if (isAscii(s)) return std::string(s.substr(start, end - start));
  std::string out;
  std::size_t unit = 0;
  for (std::size_t i = 0; i < s.size() && unit < end;) {
    const Decoded d = decodeAt(s, i);
    const std::size_t seqEnd = unit + d.units;
    if (seqEnd > start) {
      // A sequence wholly inside the range is copied byte for byte, malformed bytes included. With
      // "a", U+1F600, "b", the range 0 to 2 ends inside the pair and gives "a" and U+FFFD.
      if (unit >= start && seqEnd <= end) {
        out.append(s.substr(i, d.bytes));
      } else {
        out += "\xEF\xBF\xBD";  // half of a surrogate pair
      }
    }
    unit = seqEnd;
    i += d.bytes;
  }
  return out;
}

}  // namespace pkg_core::utf16
