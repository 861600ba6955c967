/*
 * Checks how theme extensions blend when one theme changes into another, from single colours up to
 * whole extension objects. Each test builds two sides, calls lerp with a position between 0 and 1
 * and compares the result with values worked out by hand. The rules pinned here cover unset
 * fields, a missing or differently typed other side, and values such as flags that cannot be
 * blended.
 */
#include <gtest/gtest.h>

#include "pkg_themes/rv_theme_extensions.h"

namespace pkg_themes {
namespace {

// Takes alpha in the top byte, so fully opaque colours must be written with a leading 0xFF.
RVColor c(std::uint32_t argb) { return RVColor(argb); }

// With both sides set, 127.5 becomes 0x7F. With one side unset, only alpha moves and the hue
// stays: 255 * 0.5 gives 0x80, and 255 * 0.75 = 191.25 gives 0xBF.
TEST(RVColorLerpTest, Table) {
  struct Case {
    std::optional<RVColor> a, b;
    double t;
    std::optional<RVColor> expected;
  } cases[] = {
      {c(0xFF000000), c(0xFFFFFFFF), 0.5, c(0xFF7F7F7F)},  // truncated, not rounded
      {c(0xFF000000), c(0xFFFFFFFF), 0.0, c(0xFF000000)},
      {c(0xFF000000), c(0xFFFFFFFF), 1.0, c(0xFFFFFFFF)},
      {c(0xFF000000), c(0xFFFFFFFF), 2.0, c(0xFFFFFFFF)},  // clamped
      {std::nullopt, c(0xFF102030), 0.5, c(0x80102030)},   // fades in
      {c(0xFF102030), std::nullopt, 0.25, c(0xBF102030)},  // fades out
      {std::nullopt, std::nullopt, 0.5, std::nullopt},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(RVColor::lerp(k.a, k.b, k.t), k.expected) << k.t;
  }
}

// The flags come from the target even at position 0, while sizes move evenly: halfway from 50 to
// 37.5 is 43.75.
TEST(RVButtonThemeExtensionTest, SizesInterpolateFlagsComeFromTheOtherSide) {
  const RVButtonThemeExtension defaults(50.0, 50.0, 10.0, 5.0);
  const RVButtonThemeExtension themed(50.0, 37.5, 10.0, 5.0, false, false, false);
  const RVButtonThemeExtension appBar(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true,
                                      true, true);
  struct Case {
    const RVButtonThemeExtension* from;
    const RVButtonThemeExtension* to;
    double t;
    RVButtonThemeExtension expected;
  } cases[] = {
      {&defaults, &themed, 0.0, {50.0, 50.0, 10.0, 5.0, false, false, false}},
      {&defaults, &themed, 0.5, {50.0, 43.75, 10.0, 5.0, false, false, false}},
      {&defaults, &themed, 1.0, {50.0, 37.5, 10.0, 5.0, false, false, false}},
      {&themed, &defaults, 0.0, {50.0, 37.5, 10.0, 5.0}},
      // An unset size counts as 0 against a set one.
      {&appBar, &defaults, 0.5, {25.0, 25.0, 5.0, 2.5}},
      {&appBar,
       &appBar,
       0.5,
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, true, true}},
  };
  for (const Case& k : cases) {
    const auto result = k.from->lerp(k.to, k.t);
    // lerp returns a base pointer, so the exact type has to be confirmed before the static_cast
    // below may be relied on.
    ASSERT_EQ(result->type(), typeid(RVButtonThemeExtension));
    EXPECT_EQ(static_cast<const RVButtonThemeExtension&>(*result), k.expected) << k.t;
  }
}

// Position 1.0 does not switch to the other object either: without a matching class on the other
// side there is nothing to blend, and the result equals the starting extension.
TEST(RVThemeExtensionTest, TowardsAnotherClassOrNothingStaysUnchanged) {
  RVDrawerMenuThemeExtension menu;
  menu.color1 = c(0xFF1A255E);
  const RVButtonThemeExtension button(50.0, 50.0, 10.0, 5.0);
  EXPECT_TRUE(menu.lerp(&button, 0.5)->equals(menu));
  EXPECT_TRUE(menu.lerp(nullptr, 0.5)->equals(menu));
  EXPECT_TRUE(button.lerp(&menu, 1.0)->equals(button));
  EXPECT_FALSE(button.equals(menu));
}

TEST(RVThemeExtensionTest, ColoursInsetsAndDecorationsInterpolate) {
  RVFormFieldThemeExtension a;
  a.padding2 = RVEdgeInsets::symmetric(5, 0);
  RVBoxDecoration fill;
  fill.color = c(0xFFF6F5F5);
  a.decoration2 = fill;
  RVFormFieldThemeExtension b;
  b.padding2 = RVEdgeInsets::symmetric(15, 10);
  // Reusing fill is fine because a.decoration2 holds its own copy; the expected blend below
  // depends on a keeping 0xF6F5F5.
  fill.color = c(0xFFCCF1FF);
  b.decoration2 = fill;
  const auto mid = std::static_pointer_cast<const RVFormFieldThemeExtension>(a.lerp(&b, 0.5));
  // The first argument of symmetric fills the second and fourth members: 5 and 15 meet at 10, and
  // 0 and 10 meet at 5.
  EXPECT_EQ(mid->padding2, (RVEdgeInsets{5, 10, 5, 10}));
  EXPECT_EQ(mid->decoration2->color, c(0xFFE1F3FA));
  // Fields no theme sets stay unset.
  EXPECT_FALSE(mid->padding1);
  EXPECT_FALSE(mid->decoration1);

  RVCampaignThemeExtension from;
  from.color1 = c(0x00000000);  // transparent, as one theme gives it
  from.color3 = c(0xFF1A255E);
  RVCampaignThemeExtension to;
  to.color1 = c(0xFFF7F7F7);
  const auto campaign =
      std::static_pointer_cast<const RVCampaignThemeExtension>(from.lerp(&to, 0.5));
  // Transparent is a set colour, black with zero alpha, so every channel blends: 247 / 2 = 123.5
  // is cut to 0x7B. An unset side would have kept 0xF7F7F7 and changed alpha alone.
  EXPECT_EQ(campaign->color1, c(0x7F7B7B7B));
  EXPECT_EQ(campaign->color3, c(0x801A255E));  // the other side unset: fading out
  EXPECT_FALSE(campaign->color9);

  RVDesktopThemeExtension d1;
  d1.size = 50;
  RVDesktopThemeExtension d2;
  d2.size = 30;
  const auto desktop = std::static_pointer_cast<const RVDesktopThemeExtension>(d1.lerp(&d2, 0.25));
  // 50 + (30 - 50) * 0.25 = 45.
  EXPECT_DOUBLE_EQ(desktop->size, 45);
}

}  // namespace
}  // namespace pkg_themes
