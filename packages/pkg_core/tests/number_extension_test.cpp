#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "pkg_core/double_extension.h"
#include "pkg_core/int_extension.h"
#include "pkg_core/string_extension.h"

namespace pkg_core {
namespace {

using namespace std::string_view_literals;

TEST(NumberReadingTest, ToIntTriesIntegerFloatingThenSize) {
  struct Case {
    const char* text;
    std::int64_t expected;
  };
  // Fractions are cut toward zero (-4.7 gives -4) and 1e300 is held at the int64 maximum. The
  // whole text must be a number, so "12abc" gives 0 rather than 12. The last entry has a no-break
  // space before the 8 and an em space after it; its literal is split because the 8 would
  // otherwise be read as part of the hex escape.
  const Case cases[] = {
      {"42", 42},
      {"4.7", 4},
      {"-4.7", -4},
      {"2 KB", 2000},
      {"x", 0},
      {"", 0},
      {" 17 ", 17},
      {"+5", 5},
      {"0x10", 16},
      {"-0x1f", -31},
      {"1e3", 1000},
      {"NaN", 0},
      {"Infinity", 0},
      {"1e300", std::numeric_limits<std::int64_t>::max()},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"12abc", 0},
      {"0x", 0},
      {"--1", 0},
      {"1 2", 0},
      {"\xC2\xA0"
       "8\xE2\x80\x83",
       8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringExtension::toInt(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST(NumberReadingTest, ToDoubleTriesFloatingIntegerThenSize) {
  struct Case {
    const char* text;
    double expected;
  };
  // The order of attempts shows in "0x10", which the floating reader refuses and the integer
  // reader takes as 16. Hex floats such as "0x1p3" fit none of the readers. Numerals out of range
  // become an infinity or 0, but only when nothing follows them.
  const Case cases[] = {
      {"2.5", 2.5},
      {"1 KiB", 1024.0},
      {"", 0.0},
      {"0x10", 16.0},
      {".5", 0.5},
      {"1.", 1.0},
      {"-.5e-3", -0.0005},
      {"+1.0", 1.0},
      {" 3.14 ", 3.14},
      {"1e", 1e18} /* a size: 1 and the unit E */,
      {"e5", 0.0},
      {"1.2.3", 0.0},
      {"1.e5", 1e5},
      {".", 0.0},
      {"+-1", 0.0},
      {"0x1p3", 0.0},
      {"1e5x", 0.0},
      {"-Infinity", -std::numeric_limits<double>::infinity()},
      {"1e999", std::numeric_limits<double>::infinity()},
      {"-1e999", -std::numeric_limits<double>::infinity()},
      {"1e-999", 0.0},
      {"1e999x", 0.0},    // an out-of-range numeral with text after it is not a number
      {"1e999 KB", 0.0},  // nor a size: its bytes are beyond any integer
      {"2e-999 B", 0.0},
      {"595.2755905511812", 595.2755905511812},
      {"5e-324", 5e-324},  // subnormal, not an underflow
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringExtension::toDouble(c.text), c.expected) << "'" << c.text << "'";
  }
  // NaN is unequal to itself, so it cannot sit in the table above.
  EXPECT_TRUE(std::isnan(StringExtension::toDouble("NaN")));
  EXPECT_TRUE(std::isnan(StringExtension::toDouble("-NaN")));
  // The names are case-sensitive: "NaN" and "Infinity" are read, while these spellings are
  // refused.
  EXPECT_FALSE(StringExtension::tryParseDouble("nan").has_value());
  EXPECT_FALSE(StringExtension::tryParseDouble("inf").has_value());
  EXPECT_FALSE(StringExtension::tryParseDouble("-infinity").has_value());
  EXPECT_FALSE(StringExtension::tryParseDouble("nan(1)").has_value());
  EXPECT_FALSE(StringExtension::tryParseDouble("0x10").has_value());
  // The sv suffix keeps the NUL as a sixth character, which counts as text after the numeral. A
  // plain C string would end before it and hide the case.
  EXPECT_FALSE(StringExtension::tryParseDouble("2e999\0"sv).has_value());
  EXPECT_FALSE(StringExtension::tryParseDouble("1e-999x").has_value());
}

TEST(NumberReadingTest, TryParseBytes) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  };
  // K is 1000 and Ki is 1024, in either letter case, so "1.5 KiB" is 1.5 * 1024 = 1536. A unit is
  // required, which is why "512" fails, but text may stand before the number or after the unit.
  // U+0130 after K counts as the i of Ki, giving 1024, yet it is not skipped in front of the K. 9
  // EiB is 9 * 2^60, above the int64 maximum of 2^63 - 1, so it gives no value.
  const Case cases[] = {
      {"1.5 KiB", 1536},
      {"2MB", 2000000},
      {"10 kb", 10000},
      {" 3 GiB ", 3221225472LL},
      {"-1 K", -1000},
      {"1e3 B", 1000},
      {"5 bits", 5},
      {"512", std::nullopt},
      {"5 XB", std::nullopt},
      {"1,5 MB", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"size: 2 mi", 2097152},
      {"1. K", std::nullopt},
      {"1 \xC4\xB0K", std::nullopt},
      {"1 K\xC4\xB0", 1024},
      {"9 EiB", std::nullopt},
      {"1 ZB", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntExtension::tryParseBytes(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST(DoubleExtensionTest, ToInt8TakesTheLowBits) {
  // The value is scaled by 255, rounded with halves away from zero, then cut to its low 8 bits
  // instead of being clamped. So 1.5 gives 382.5, then 383, and 383 - 256 = 127; -0.1 gives -25.5,
  // then -26, and 256 - 26 = 230.
  const std::pair<double, int> cases[] = {
      {1.0, 255},
      {0.5, 128},
      {0.0, 0},
      {-0.1, 230},
      {1.5, 127},
      {1e300, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(DoubleExtension::toInt8(x), expected) << x;
}

TEST(DoubleExtensionTest, ToPrecisionRoundsHalvesAwayFromZero) {
  // Without a second argument six decimals are kept.
  EXPECT_EQ(DoubleExtension::toPrecision(1.23456789), 1.234568);
  EXPECT_EQ(DoubleExtension::toPrecisionV1(2.5, 0), 3.0);
  EXPECT_EQ(DoubleExtension::toPrecisionV1(-2.5, 0), -3.0);
  // A negative digit count rounds left of the decimal point, here to hundreds.
  EXPECT_EQ(DoubleExtension::toPrecisionV1(1234.5, -2), 1200.0);
  // The result is zero without its minus sign. EXPECT_EQ could not tell, since -0.0 == 0.0.
  EXPECT_FALSE(std::signbit(DoubleExtension::toPrecision(-1e-9)));
  EXPECT_EQ(DoubleExtension::toPrecision(1e300), 1e300);
  EXPECT_TRUE(std::isinf(DoubleExtension::toPrecision(std::numeric_limits<double>::infinity())));
}

TEST(DoubleExtensionTest, IsInteger) {
  EXPECT_TRUE(DoubleExtension::isInteger(3.0));
  EXPECT_TRUE(DoubleExtension::isInteger(-0.0));
  EXPECT_FALSE(DoubleExtension::isInteger(3.5));
  // NaN and the infinities have no fraction to find, so they need an answer of their own.
  EXPECT_FALSE(DoubleExtension::isInteger(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(DoubleExtension::isInteger(std::numeric_limits<double>::infinity()));
}

}  // namespace
}  // namespace pkg_core
