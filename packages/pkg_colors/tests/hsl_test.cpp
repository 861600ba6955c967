/*
 * Checks the conversions between RGB and HSL, the text and order of HSL values, and darkening and
 * lightening. RGB results are compared as text through one helper that includes the alpha, so a
 * wrong alpha fails as well. The round-trip test chains both conversions and so needs them to
 * agree.
 */
#include "pkg_colors/hsl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pkg_colors {
namespace {

// toString() leaves the alpha out, so it is appended here.
std::string channels(const RGB& c) { return c.toString() + " a" + std::to_string(c.alpha()); }

TEST(RGB2HSL, KnownColours) {
  EXPECT_EQ(RGB2HSL(RGB(255, 255, 255)).toString(), "HSL(0.0, 0.0, 1.0)");
  EXPECT_EQ(RGB2HSL(RGB(0, 0, 0)).toString(), "HSL(0.0, 0.0, 0.0)");
  EXPECT_EQ(RGB2HSL(RGB(255, 0, 0)).toString(), "HSL(0.0, 1.0, 0.5)");
  EXPECT_EQ(RGB2HSL(RGB(0, 0, 255)).toString(), "HSL(240.0, 1.0, 0.5)");
  // Red is the maximum and green < blue: the hue wraps to just under 360.
  const HSL h = RGB2HSL(RGB(255, 0, 1));
  // 60 * (0 - 1) / 255 is about -0.24; one added turn makes it 359.76.
  EXPECT_GT(h.hue(), 359);
  EXPECT_LT(h.hue(), 360);
  // Alpha is not carried.
  EXPECT_EQ(RGB2HSL(RGB(1, 2, 3, 0)).alpha(), 255);
}

TEST(HSLToValues, ShortestRoundTripWithWholeNumbersKeepingPointZero) {
  EXPECT_EQ(HSL(0.1 + 0.2, 1, 0.5).toValues(), "0.30000000000000004, 1.0, 0.5");
  EXPECT_EQ(HSL(210, 0.0000001, 2e21).toValues(), "210.0, 1e-7, 2e+21");
}

TEST(HSL2RGB, RoundTripsEveryChannelStep) {
  for (int r = 0; r <= 255; r += 15)
    for (int g = 0; g <= 255; g += 15)
      for (int b = 0; b <= 255; b += 15) {
        // 18 steps per channel give 5832 colours; alpha 9 goes in and the default 255 must come
        // out.
        const RGB c(r, g, b, 9);
        ASSERT_EQ(channels(HSL2RGB(RGB2HSL(c))), channels(RGB(r, g, b))) << c.toString();
      }
}

TEST(HSL2RGB, BoundsHueToOneTurnAndClampsTheRest) {
  EXPECT_EQ(channels(HSL2RGB(HSL(360, 1, 0.5))), channels(RGB(255, 0, 0)));
  // 480 - 360 = 120, the hue of pure green.
  EXPECT_EQ(channels(HSL2RGB(HSL(480, 1, 0.5))), channels(RGB(0, 255, 0)));
  EXPECT_EQ(channels(HSL2RGB(HSL(120, 3, -1))), channels(RGB(0, 0, 0)));
  EXPECT_EQ(channels(HSL2RGB(HSL(120, 0, 2))), channels(RGB(255, 255, 255)));
}

TEST(HSL, CompareToUsesTotalOrderOfReals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A plain == would call the two zeros equal.
  EXPECT_LT(HSL(-0.0, 0, 0).compareTo(HSL(0.0, 0, 0)), 0);
  EXPECT_GT(HSL(nan, 0, 0).compareTo(HSL(1e300, 0, 0)), 0);
  EXPECT_EQ(HSL(nan, 0, 0).compareTo(HSL(nan, 0, 0)), 0);
  // Saturation decides before lightness is looked at.
  EXPECT_LT(HSL(1, 0.2, 0.9).compareTo(HSL(1, 0.3, 0.1)), 0);
  EXPECT_GT(HSL(1, 0.2, 0.9, 255).compareTo(HSL(1, 0.2, 0.9, 0)), 0);
}

// Pure red has lightness 0.5 and full saturation, so taking off 4/255 lowers its red by twice the
// amount: 255 - 8 = 247. Greys move by the amount itself: 255 - 78 = 177.
TEST(DarkenLighten, MoveLightnessByAmountOver255) {
  const struct {
    RGB in;
    bool dark;
    int amount;
    RGB want;
  } cases[] = {
      {RGB(10, 20, 30, 0), true, 0, RGB(10, 20, 30)},
      {RGB(255, 0, 0), true, 4, RGB(247, 0, 0)},
      {RGB(255, 255, 255), true, 78, RGB(177, 177, 177)},
      {RGB(0, 0, 0), true, 78, RGB(0, 0, 0)},
      {RGB(255, 255, 255), false, 30, RGB(255, 255, 255)},
      {RGB(0, 0, 0), false, 51, RGB(51, 51, 51)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.toString());
    const RGB got = c.dark ? darken(c.in, c.amount) : lighten(c.in, c.amount);
    EXPECT_EQ(channels(got), channels(c.want));
  }
}

}  // namespace
}  // namespace pkg_colors
