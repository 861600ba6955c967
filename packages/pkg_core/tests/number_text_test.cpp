/*
 * Checks that doubles are written with the fewest digits that read back to the same value, and
 * that whole numbers in plain notation keep ".0". doubleToString returns new text, while
 * appendDouble adds to a string the caller already has.
 */
#include "pkg_core/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace pkg_core {
namespace {

TEST(NumberTextTest, ShortestRoundTripWithWholeNumbersKeepingPointZero) {
  // The pairs around 1e21 and 1e-6 pin the switch of notation: 1e20 and 0.000001 are written out
  // in full, 1e21 and 1e-7 with an exponent. Exponent forms get no ".0", and a positive exponent
  // carries a plus sign.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-3.0, "-3.0"},
      {0.1, "0.1"},
      {595.2755905511812, "595.2755905511812"},
      {148.5, "148.5"},
      {1e20, "100000000000000000000.0"},
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {123456789012345680000.0, "123456789012345680000.0"},
      {0.000001, "0.000001"},
      {0.0000015, "0.0000015"},
      {1e-7, "1e-7"},
      {-1.25e-7, "-1.25e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  // Comparing text lets NaN and -0.0 share the table.
  for (const auto& [x, expected] : cases) EXPECT_EQ(doubleToString(x), expected);
}

TEST(NumberTextTest, AppendsToExistingText) {
  std::string s = "x=";
  appendDouble(s, 2.5);
  EXPECT_EQ(s, "x=2.5");
}

}  // namespace
}  // namespace pkg_core
