// UTF-16 positions over arbitrary bytes: slices never fail, always have the
// length they promise, and put back together give the text again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "pkg_core/string_extension.h"
#include "pkg_core/utf16.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

std::int64_t take(const std::uint8_t*& data, std::size_t& size) {
  std::int8_t v = 0;
  if (size > 0) {
    std::memcpy(&v, data, 1);
    ++data;
    --size;
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two signed positions first, then the text.
  const std::int64_t a = take(data, size);
  const std::int64_t b = take(data, size);
  const std::string s(reinterpret_cast<const char*>(data), size);
  const auto n = static_cast<std::int64_t>(pkg_core::utf16::length(s));

  const std::string whole = pkg_core::stringSlice(s, 0);
  check(whole == s, "the whole slice is the text");

  // Expected bounds of a slice, as stringSlice defines them.
  const std::int64_t start = std::max<std::int64_t>(a < 0 ? a + n : a, 0);
  const std::int64_t stop = std::min<std::int64_t>(n, b < 0 ? b + n : b);
  const std::string part = pkg_core::stringSlice(s, a, b);
  const auto want = std::max<std::int64_t>(stop - start, 0);
  check(static_cast<std::int64_t>(pkg_core::utf16::length(part)) == want,
        "a slice has stop - start units");

  // Cut at one point: the two pieces have n units together, and unless the cut
  // falls inside a pair they give the text back.
  const std::int64_t cut = start > n ? n : start;
  const std::string head = pkg_core::stringSlice(s, 0, cut);
  const std::string tail = pkg_core::stringSlice(s, cut);
  check(
      static_cast<std::int64_t>(pkg_core::utf16::length(head) + pkg_core::utf16::length(tail)) == n,
      "two pieces have all the units");
  if ((head + tail).size() == s.size()) check(head + tail == s, "two pieces give the text back");

  // getRange agrees with stringSlice where it does not fail.
  try {
    const std::string range = pkg_core::StringExtension::getRange(s, a, b);
    check(a >= 0 && a <= std::min(b, n), "getRange fails for a bad start");
    check(range == pkg_core::stringSlice(s, a, std::min(b, n)), "getRange is a slice");
  } catch (const std::out_of_range&) {
    check(a < 0 || a > std::min(b, n), "getRange fails only for a bad start");
  }

  // Trimming and the whitespace runs never grow the text.
  const std::string all = pkg_core::StringExtension::trimAll(s);
  check(all.size() <= s.size(), "trimAll never grows");
  (void)pkg_core::StringExtension::compareToIgnoreCase(s, part);
  return 0;
}
