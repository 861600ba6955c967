/*
 * Checks the string helpers: slicing, cutting at markers, trimming, soft hyphens and caseless
 * comparison. Text is stored as UTF-8, but positions and lengths count UTF-16 units, so the
 * samples mix characters of one to four bytes. Slicing forgives bad indexes, whereas getRange
 * throws for a bad start.
 */
#include "pkg_core/string_extension.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "pkg_core/utf16.h"

namespace pkg_core {
namespace {

using namespace StringExtension;

// U+1F600 is one character of two UTF-16 units; U+00E9 one unit of two bytes.
constexpr const char* kGrin = "\xF0\x9F\x98\x80";
constexpr const char* kEAcute = "\xC3\xA9";
// U+FFFD, which stands in for half of a surrogate pair.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// A negative start or end counts from the end of the text, and an empty end means up to the end.
struct SliceCase {
  std::string s;
  std::int64_t start;
  std::optional<std::int64_t> end;
  std::string expected;
};

TEST(StringSliceTest, CountsUtf16UnitsAndNeverFails) {
  const std::string grin = kGrin, e = kEAcute, bad = kReplacement;
  // In "abcdef" a start of -2 becomes 6 - 2 = 4 and gives "ef". "a" + grin + "b" has four units: a
  // at 0, the pair at 1 and 2, b at 3. Indexes outside the text are clamped, and a start past the
  // end gives an empty string.
  const SliceCase cases[] = {
      {"abcdef", -2, std::nullopt, "ef"},
      {"abcdef", 1, -1, "bcde"},
      {"abc", 5, std::nullopt, ""},
      {"abc", 2, 1, ""},
      {"abc", 0, 10, "abc"},
      {"abc", -10, 2, "ab"},
      {"a" + grin + "b", 1, 3, grin},
      {"a" + grin + "b", 3, std::nullopt, "b"},
      {"a" + grin + "b", 0, 2, "a" + bad},  // cut inside the pair keeps valid UTF-8
      {"a" + grin + "b", 2, std::nullopt, bad + "b"},
      {e + "x" + e, -1, std::nullopt, e},
      {e + "x" + e, 1, 2, "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stringSlice(c.s, c.start, c.end), c.expected)
        << c.s << " [" << c.start << ", " << (c.end ? std::to_string(*c.end) : "-") << ")";
    EXPECT_EQ(slice(c.s, c.start, c.end), c.expected);
  }
}

TEST(StringExtensionTest, GetRangeClampsEndAndRejectsBadStart) {
  EXPECT_EQ(getRange("abcdef", 2), "cdef");
  EXPECT_EQ(getRange("abcdef", 2, 4), "cd");
  EXPECT_EQ(getRange("abcdef", 2, 99), "cdef");
  EXPECT_EQ(getRange(std::string(kGrin) + "z", 2), "z");
  // A negative start is an error here, not a count from the end as in slice.
  EXPECT_THROW(getRange("abc", -1), std::out_of_range);
  EXPECT_THROW(getRange("abc", 3, 2), std::out_of_range);
  EXPECT_THROW(getRange("abc", 4), std::out_of_range);
}

TEST(StringExtensionTest, CutsReturnTheReceiverWhenTheMarkerIsMissing) {
  EXPECT_EQ(beforeFirst("a.b.c", "."), "a");
  EXPECT_EQ(beforeLast("a.b.c", "."), "a.b");
  EXPECT_EQ(afterFirst("a.b.c", "."), "b.c");
  EXPECT_EQ(beforeFirst("abc", "x"), "abc");
  EXPECT_EQ(beforeLast("abc", "x"), "abc");
  EXPECT_EQ(afterFirst("abc", "x"), "abc");
  // The opening marker is missing, so the search for the closing one begins at the start of the
  // text.
  EXPECT_EQ(between("a]", "[", "]"), "a");
  EXPECT_EQ(between("<< /Type /Page >>", "<<", ">>"), " /Type /Page ");
}

TEST(StringExtensionTest, BuildsAndCompares) {
  EXPECT_EQ(prefix("b", "a"), "ab");
  EXPECT_EQ(suffix("a", "b"), "ab");
  // The default surrounding text is a slash.
  EXPECT_EQ(surround("x"), "/x/");
  EXPECT_TRUE(equals("a", "a"));
  EXPECT_TRUE(notEquals("a", "b"));
  EXPECT_TRUE(notStartsWith("abc", "b"));
  EXPECT_FALSE(notStartsWith("abc", "ab"));
}

TEST(StringExtensionTest, TrimsUnicodeWhitespace) {
  // Runs of two or more whitespace characters shrink to one space; the single tab in the next
  // check is left as it is.
  EXPECT_EQ(trimMid("a  b\t\tc"), "a b c");
  EXPECT_EQ(trimMid("a\tb"), "a\tb");
  EXPECT_EQ(trimAll("  a   b  "), "a b");
  EXPECT_EQ(trim("\xC2\xA0x\xE3\x80\x80"), "x");  // no-break space, ideographic space
  // The literal is split because b is a hex digit and would be read as part of the escape.
  EXPECT_EQ(trimAll("a\xE2\x80\x83\xE2\x80\x83"
                    "b"),
            "a b");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim(std::string(kEAcute) + " "), kEAcute);
}

TEST(StringExtensionTest, ResolvesSoftHyphens) {
  // A text that is nothing but "--" is kept.
  EXPECT_EQ(resolveSoftHyphen("--"), "--");
  EXPECT_EQ(resolveSoftHyphen("a--b"),
            "a\xC2\xAD"
            "b");
  // Pairs are replaced from the left, so the odd hyphen is the one left at the end.
  EXPECT_EQ(resolveSoftHyphen("---"), "\xC2\xAD-");
  EXPECT_EQ(resolveSoftHyphen("----"), "\xC2\xAD\xC2\xAD");
}

TEST(StringExtensionTest, CompareToIgnoreCaseFoldsAsciiAndLatin1Capitals) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Units are compared one by one, not as numbers, so "098-16" comes before "098-2" because '1' is
  // below '2'. Folding goes to lower case: '[' (0x5B) would sort after 'A' (0x41) if it went the
  // other way. U+00D7 and U+00F7 lie 32 apart like a letter pair but are signs, so they stay
  // different. In the last entry, code point order would give the opposite result.
  const Case cases[] = {
      {"P 001-01 U", "P 001-02 U", -1},
      {"P 001-02 U", "P 001-01 U", 1},
      {"P 098-1 C", "P 098-10 C", -1},
      {"P 098-16 C", "P 098-2 C", -1},
      {"Yellow C", "yellow c", 0},
      {"\xC3\x89", "\xC3\xA9", 0},   // U+00C9 vs U+00E9
      {"\xC3\x97", "\xC3\xB7", -1},  // U+00D7 is not folded
      {"ab", "abc", -1},
      {"", "", 0},
      {"[", "a", -1},                            // '[' (0x5B) sorts before 'a' after folding
      {"\xF0\x9F\x98\x80", "\xEF\xBC\xA1", -1},  // surrogate 0xD83D before U+FF21
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compareToIgnoreCase(c.a, c.b), c.expected) << c.a << " vs " << c.b;
  }
}

TEST(Utf16Test, LengthCountsCodeUnits) {
  EXPECT_EQ(utf16::length("abc"), 3u);
  EXPECT_EQ(utf16::length(std::string(kGrin)), 2u);
  // One unit for U+00E9 and one for the stray byte.
  EXPECT_EQ(utf16::length(std::string(kEAcute) + "\xFF"), 2u);  // an invalid byte counts 1
}

}  // namespace
}  // namespace pkg_core
