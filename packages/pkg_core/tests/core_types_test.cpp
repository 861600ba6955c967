/*
 * GoogleTest cases for the small helpers of pkg_core: list chunks, exception texts, JSON and
 * colour shapes, regexes, the stack, timestamps, UUIDs and plain value types. The tests share no
 * state and can run in any order. Several walk a table of inputs and expected results, and
 * failures there mostly print the input that broke.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ctime>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "pkg_core/error_severity.h"
#include "pkg_core/exception_text.h"
#include "pkg_core/int_extension.h"
#include "pkg_core/list_extension.h"
#include "pkg_core/looks_like_util.h"
#include "pkg_core/not_implemented_exception.h"
#include "pkg_core/rv_build_version.h"
#include "pkg_core/rv_formatters_mixin.h"
#include "pkg_core/rv_regexes.h"
#include "pkg_core/rv_uuid_factory.h"
#include "pkg_core/stack_collection.h"

namespace pkg_core {
namespace {

TEST(ListExtensionTest, Chunk) {
  using Pieces = std::vector<std::vector<int>>;
  const std::vector<int> list{1, 2, 3, 4, 5};
  // The last piece holds what is left over. The parentheses around the expected value keep the
  // commas in its braces from splitting the macro's arguments.
  EXPECT_EQ(ListExtension::chunk(list, 2), (Pieces{{1, 2}, {3, 4}, {5}}));
  EXPECT_EQ(ListExtension::chunk(list, 5), (Pieces{{1, 2, 3, 4, 5}}));
  EXPECT_EQ(ListExtension::chunk(list, 9), (Pieces{{1, 2, 3, 4, 5}}));
  // A size of zero or below gives no pieces at all, not an exception.
  EXPECT_TRUE(ListExtension::chunk(list, 0).empty());
  EXPECT_TRUE(ListExtension::chunk(list, -1).empty());
  EXPECT_TRUE(ListExtension::chunk(std::vector<int>{}, 2).empty());
}

// make_exception_ptr captures a value as a throw would. Types outside std::exception carry no text
// that describe can read, not even a std::string.
TEST(ExceptionTextTest, DescribesWhatWasThrown) {
  struct Case {
    std::exception_ptr error;
    const char* text;
  };
  const Case cases[] = {
      {std::make_exception_ptr(std::runtime_error("disk full")), "disk full"},
      // Through a base class: the thrown object's own text.
      {std::make_exception_ptr(std::invalid_argument("no such language")), "no such language"},
      {std::make_exception_ptr(42), "unknown failure"},
      {std::make_exception_ptr(std::string("a text")), "unknown failure"},
      {nullptr, "no failure"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(c.error), c.text);
}

TEST(LooksLikeTest, JsonShapesAndHexColours) {
  EXPECT_TRUE(looksLikeJson(R"({"a":1})"));
  EXPECT_TRUE(looksLikeJson("[1,2]"));
  // The braces fit, but the parser refuses the bare a.
  EXPECT_FALSE(looksLikeJson("{a}"));
  // The parser would accept the leading space; the shape test does not, as the first character
  // must be the brace.
  EXPECT_FALSE(looksLikeJson(" {}"));
  EXPECT_FALSE(looksLikeJson("42"));  // decodable but not an object or array
  EXPECT_TRUE(isJsonParsable(" 42 "));
  EXPECT_FALSE(isJsonParsable("{"));
  EXPECT_FALSE(looksLikeJsonObject("{"));
  // The shape test alone does not parse, so this passes here though looksLikeJson would refuse it.
  EXPECT_TRUE(looksLikeJsonObject("{x}"));
  EXPECT_TRUE(looksLikeJsonArray("[]"));
  for (const char* yes : {"#fff", "#A0b1C2"}) EXPECT_TRUE(looksLikeHexColor(yes)) << yes;
  // "#ffff" has only hex digits but five characters, and only four or seven are allowed.
  for (const char* no : {"#ffff", "fff", "#ggg", "#", "", "#12345g"}) {
    EXPECT_FALSE(looksLikeHexColor(no)) << no;
  }
}

// The pattern needs a digit after a point and after an exponent sign or letter. In "1.e5 B" the
// point has no digit behind it, so the match falls back to "1"; in "3e B" the exponent is dropped
// and "3" remains.
TEST(RegexesTest, DoublePatternFindsTheLeftmostGreedyMatch) {
  struct Case {
    const char* text;
    const char* match;  // nullptr: no match
  };
  const Case cases[] = {
      {"1.5 KiB", "1.5"}, {"x-2.5e3 K", "-2.5e3"}, {"a.5 M", ".5"}, {"1.e5 B", "1"},
      {"--7 G", "-7"},    {"+.5e+1 k", "+.5e+1"},  {"3e B", "3"},   {"1.2.3", "1.2"},
      {"abc", nullptr},   {"+-.", nullptr},        {"12.", "12"},   {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto m = reDouble().firstMatch(c.text);
    if (c.match == nullptr) {
      EXPECT_FALSE(m.has_value()) << c.text;
    } else {
      // ASSERT leaves the test here, so an empty match is not dereferenced on the next line.
      ASSERT_TRUE(m.has_value()) << c.text;
      EXPECT_EQ(std::string_view(c.text).substr(m->position, m->length), c.match) << c.text;
    }
  }
  EXPECT_TRUE(reMultipleSpaces().hasMatch("a  b"));
  // A tab and a no-break space (C2 A0 in UTF-8) count as two spaces. The literal is split because
  // the b would otherwise be read as another hex digit of \xA0.
  EXPECT_TRUE(
      reMultipleSpaces().hasMatch("a\t\xC2\xA0"
                                  "b"));
  EXPECT_FALSE(reMultipleSpaces().hasMatch("a b"));
  EXPECT_EQ(reDouble().pattern(), R"(([+-]?\d*\.?\d+(?:[eE][+-]?\d+)?))");
}

TEST(StackCollectionTest, LastInFirstOutAndItsFailures) {
  StackCollection<int> stack;
  EXPECT_TRUE(stack.isEmpty());
  EXPECT_EQ(stack.size(), 0u);
  EXPECT_EQ(stack.length(), 0u);
  // Both calls on an empty stack must throw. FAIL is reached only if the call returns, and the
  // texts are compared exactly, line break included.
  try {
    stack.pop();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(),
                 "Can't use pop with empty stack\n consider checking for size or isEmpty before "
                 "calling pop");
  }
  try {
    stack.top();
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(),
                 "Can't use top with empty stack\n consider checking for size or isEmpty before "
                 "calling top");
  }
  stack.push(1);
  stack.push(2);
  EXPECT_EQ(stack.top(), 2);
  // pop returns the element it removes, so the size falls to 1.
  EXPECT_EQ(stack.pop(), 2);
  EXPECT_EQ(stack.size(), 1u);
  stack.clear();
  EXPECT_TRUE(stack.isEmpty());

  // With a limit of 1 the first push fills the stack and the second must throw.
  StackCollection<int> bounded(1);
  bounded.push(1);
  try {
    bounded.push(2);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(),
                 "Error: cannot add element. Stack already at maximum size of: 1 elements");
  }
}

TEST(FormattersTest, FormatTimestamp) {
  EXPECT_EQ(RVFormattersMixin::formatTimestamp(0), "--");
  EXPECT_EQ(RVFormattersMixin::formatTimestamp(-5), "--");
  const std::string t = RVFormattersMixin::formatTimestamp(1);
  // 19 characters of date and time, a point and three digits of milliseconds. The date depends on
  // the local time zone, so only the length and the milliseconds are checked.
  EXPECT_EQ(t.size(), 23u);
  EXPECT_TRUE(t.ends_with(".001")) << t;
  // Compare with the C library's local time for a known instant.
  const std::int64_t ms = 1797325503042;  // 2026-12-15 09:05:03.042 UTC
  // The division drops the 42 milliseconds, which the expected text gets back as ".042".
  const std::time_t secs = ms / 1000;
  std::tm tm{};
  localtime_r(&secs, &tm);
  char expected[32];
  std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &tm);
  EXPECT_EQ(RVFormattersMixin::formatTimestamp(ms), std::string(expected) + ".042");
}

TEST(UuidTest, VersionFourLowerCase) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string id = RVUuidFactory::instance().newUuid();
    // 32 hex digits and 4 hyphens.
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t k = 0; k < id.size(); ++k) {
      if (k == 8 || k == 13 || k == 18 || k == 23) {
        EXPECT_EQ(id[k], '-');
      } else {
        // isxdigit also accepts A to F, so capitals need their own check.
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(id[k])) &&
                    !std::isupper(static_cast<unsigned char>(id[k])))
            << id;
      }
    }
    EXPECT_EQ(id[14], '4') << id;
    // The character at 14 is the version. The one at 19 starts with the variant bits 10, which
    // leaves 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    seen.insert(id);
  }
  // A set drops duplicates, so a repeated id would make it smaller than 100.
  EXPECT_EQ(seen.size(), 100u);
}

TEST(CoreTypesTest, TextForms) {
  EXPECT_STREQ(NotImplementedException("x").what(), "NotImplementedException: message=x");
  EXPECT_EQ(NotImplementedException("x").message(), "x");
  EXPECT_EQ(toString(ErrorSeverity::error), "ErrorSeverity.error");
  EXPECT_EQ(toString(ErrorSeverity::ok), "ErrorSeverity.ok");
  // Pins the numbers at both ends of the enum, so that reordering its members shows up here.
  EXPECT_EQ(static_cast<int>(ErrorSeverity::critical), 0);
  EXPECT_EQ(static_cast<int>(ErrorSeverity::ok), 4);
}

TEST(CoreTypesTest, BuildVersionDefaults) {
  const RVBuildVersion v;
  EXPECT_EQ(v.name, "unknown");
  EXPECT_EQ(v.build, "Build 1970-01-01 - 00:00:00");
  EXPECT_EQ(v.revision, "Revision 0");
  EXPECT_EQ(v.version, "Version 0.0.0");
  const RVBuildVersion app{"ardentis", "Build 2026-11-01 - 12:41:56", "Revision 50988",
                           "Version 0.0.13"};
  EXPECT_NE(app, v);
  // A second object built from the same four texts is equal, so comparison goes by content.
  EXPECT_EQ(app, (RVBuildVersion{"ardentis", "Build 2026-11-01 - 12:41:56", "Revision 50988",
                                 "Version 0.0.13"}));
}

}  // namespace
}  // namespace pkg_core
