/*
 * Pins the finished theme data of the brand themes, the default theme and the model that serves
 * them. Tables of expected colours are compared with what each theme's light() and dark() return,
 * followed by closer checks of component settings, button shapes, app bars and the order of
 * extension lists. The last tests derive from or construct BaseTheme directly to show when from()
 * runs and how a supplied button extension is treated. Most expected values are literals, so a
 * changed brand colour or blending rule has to be changed here too.
 */
#include <gtest/gtest.h>

#include <string>

#include "pkg_themes/rv_theme_extensions.h"
#include "pkg_themes/rv_theme_model.h"
#include "pkg_themes/rv_themes.h"

namespace pkg_themes {
namespace {

// Takes a colour without alpha. Where alpha matters, as with overlays, the tests construct RVColor
// from the full ARGB value instead.
RVColor c(std::uint32_t rgb) { return RVColor::rgb(rgb); }

// Returns a reference into the shared theme instance, so nothing is copied and the result outlives
// the call.
const RVThemeData& variant(RVTheme theme, RVBrightness b) {
  return b == RVBrightness::light ? themeOf(theme).light() : themeOf(theme).dark();
}

std::string label(RVTheme theme, RVBrightness b) {
  return toString(theme) + (b == RVBrightness::light ? " light" : " dark");
}

// The derived colours of every branded theme: the dark variant is the grey of
// each brand colour on black.
TEST(ThemesTest, DerivedColoursPerThemeAndBrightness) {
  const auto L = RVBrightness::light;
  const auto D = RVBrightness::dark;
  struct Case {
    RVTheme theme;
    RVBrightness brightness;
    // Rows are filled by position, so a new column must be added at the same place in each row.
    // Some columns check more than one field: primary, secondary, accent and background are each
    // compared with two.
    std::uint32_t primary, onPrimary, secondary, tertiary, onTertiary, accent, highlight,
        background, appBar, onAppBar, divider, dialog;
  } cases[] = {
      {RVTheme::Sorvik, L, 0x1E358C, 0xFFFFFF, 0x001489, 0xBEDCF9, 0x000000, 0xED2E1C, 0xCFD8DC,
       0xFFFFFF, 0xFFFFFF, 0x1E358C, 0xB1B1B1, 0xFFFFFF},
      {RVTheme::Sorvik, D, 0x383838, 0xFFFFFF, 0x1B1B1B, 0xD6D6D6, 0x000000, 0x656565, 0xD5D5D5,
       0x000000, 0xD8D8D8, 0x000000, 0x000000, 0x383838},
      {RVTheme::Orlo, L, 0xE4007A, 0xFFFFFF, 0xF7F7F7, 0xFADCEC, 0x000000, 0xED2E1C, 0xCFD8DC,
       0xFFFFFF, 0xFFFFFF, 0xE4007A, 0xB1B1B1, 0xFFFFFF},
      {RVTheme::Orlo, D, 0x525252, 0xFFFFFF, 0xF7F7F7, 0xE6E6E6, 0x000000, 0x656565, 0xD5D5D5,
       0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x525252},
      {RVTheme::Pellow, L, 0xB01842, 0xFFFFFF, 0x00ADF0, 0xBEDCF9, 0x000000, 0xB01842, 0xCFD8DC,
       0xFFFFFF, 0xB01842, 0xFFFFFF, 0xB1B1B1, 0xFFFFFF},
      {RVTheme::Pellow, D, 0x4A4A4A, 0xFFFFFF, 0x808080, 0xD6D6D6, 0x000000, 0x4A4A4A, 0xD5D5D5,
       0x000000, 0x4A4A4A, 0xFFFFFF, 0x000000, 0x4A4A4A},
      {RVTheme::TallisMerrow, L, 0x005CB2, 0xFFFFFF, 0x00ADF0, 0xCCF1FF, 0x000000, 0xED2E1C,
       0xCFD8DC, 0xFFFFFF, 0x005CB2, 0xFFFFFF, 0xB1B1B1, 0xFFFFFF},
      {RVTheme::TallisMerrow, D, 0x4A4A4A, 0xFFFFFF, 0x808080, 0xE7E7E7, 0x000000, 0x656565,
       0xD5D5D5, 0x000000, 0x4A4A4A, 0xFFFFFF, 0x000000, 0x4A4A4A},
      {RVTheme::Lumora, L, 0x005CB2, 0xFFFFFF, 0x00ADF0, 0xCCF1FF, 0x000000, 0xED2E1C, 0xCFD8DC,
       0xFFFFFF, 0x005CB2, 0xFFFFFF, 0xB1B1B1, 0xFFFFFF},
      // An explicit app bar colour keeps its hue in dark mode; its text contrasts
      // with the grey of the given text colour.
      {RVTheme::Lumora, D, 0x4A4A4A, 0xFFFFFF, 0x808080, 0xE7E7E7, 0x000000, 0x656565, 0xD5D5D5,
       0x000000, 0x005CB2, 0x000000, 0x000000, 0x4A4A4A},
      {RVTheme::Brinkmor, L, 0x1A255E, 0xFFFFFF, 0xE9E9ED, 0x7171B4, 0xFFFFFF, 0xD82331, 0xCFD8DC,
       0xFFFFFF, 0xF7F7F7, 0x1A255E, 0xB1B1B1, 0xFFFFFF},
      {RVTheme::Brinkmor, D, 0x282828, 0xFFFFFF, 0xE9E9E9, 0x787878, 0xFFFFFF, 0x5A5A5A, 0xD5D5D5,
       0x000000, 0xD8D8D8, 0x000000, 0x000000, 0x282828},
      {RVTheme::Korvo, L, 0x3949AB, 0xFFFFFF, 0x00ADF0, 0xBEDCF9, 0x000000, 0xED2E1C, 0xCFD8DC,
       0xFFFFFF, 0x3949AB, 0xFFFFFF, 0xB1B1B1, 0xFFFFFF},
      {RVTheme::Korvo, D, 0x4F4F4F, 0xFFFFFF, 0x808080, 0xD6D6D6, 0x000000, 0x656565, 0xD5D5D5,
       0x000000, 0x4F4F4F, 0xFFFFFF, 0x000000, 0x4F4F4F},
  };
  for (const Case& k : cases) {
    const RVThemeData& t = variant(k.theme, k.brightness);
    // Adds the theme and brightness to a failure message, since the expectations below are shared
    // by all rows and their line alone would not tell which row failed.
    SCOPED_TRACE(label(k.theme, k.brightness));
    EXPECT_EQ(t.brightness(), k.brightness);
    EXPECT_EQ(t.primaryColor, c(k.primary));
    EXPECT_EQ(t.colorScheme.primary, c(k.primary));
    EXPECT_EQ(t.colorScheme.onPrimary, c(k.onPrimary));
    EXPECT_EQ(t.colorScheme.secondary, c(k.secondary));
    EXPECT_EQ(t.colorScheme.inversePrimary, c(k.secondary));
    EXPECT_EQ(t.colorScheme.tertiary, c(k.tertiary));
    EXPECT_EQ(t.colorScheme.onTertiary, c(k.onTertiary));
    // The container pair is the same for each theme and brightness in the table, so it is written
    // here instead of taking up columns. The same goes for disabledColor below.
    EXPECT_EQ(t.colorScheme.tertiaryContainer, c(0xCFCFCF));
    EXPECT_EQ(t.colorScheme.onTertiaryContainer, c(0x000000));
    EXPECT_EQ(t.floatingActionButtonTheme.backgroundColor, c(k.accent));
    EXPECT_EQ(t.tabBarTheme.indicatorColor, c(k.accent));
    EXPECT_EQ(t.highlightColor, c(k.highlight));
    EXPECT_EQ(t.scaffoldBackgroundColor, c(k.background));
    EXPECT_EQ(t.colorScheme.surface, c(k.background));
    // A theme without an app bar colour of its own uses the variant's primary, as Pellow does with
    // 0xB01842 and 0x4A4A4A. A given colour is not turned grey: Orlo's white bar stays white in
    // the dark variant.
    EXPECT_EQ(t.appBarTheme.backgroundColor, c(k.appBar));
    EXPECT_EQ(t.appBarTheme.foregroundColor, c(k.onAppBar));
    EXPECT_EQ(t.dividerTheme.color, c(k.divider));
    // White in the light rows and equal to the row's primary in the dark ones.
    EXPECT_EQ(t.dialogTheme.backgroundColor, c(k.dialog));
    EXPECT_EQ(t.disabledColor, c(0xDCDCDC));
    // Brinkmor is the exception because its from() sets the icon colour after BaseTheme has used
    // the primary.
    EXPECT_EQ(t.iconTheme.color, k.theme == RVTheme::Brinkmor
                                     ? (k.brightness == L ? c(0x000000) : c(0xC0C0C0))
                                     : c(k.primary));
  }
}

TEST(ThemesTest, MakersThemeShadesAndComponentSettings) {
  const RVThemeData& light = ThemeTallisMerrow::instance().light();
  const RVThemeData& dark = ThemeTallisMerrow::instance().dark();
  // The two shades lie equally far from the primary. In the dark variant 0x4A is 74, and 45 and
  // 103 are each 29 away; in the light one the blue channel goes from 178 to 120 and 236, 58
  // either way.
  EXPECT_EQ(light.primaryColorDark, c(0x003E78));
  EXPECT_EQ(light.primaryColorLight, c(0x007AEC));
  EXPECT_EQ(dark.primaryColorDark, c(0x2D2D2D));
  EXPECT_EQ(dark.primaryColorLight, c(0x676767));

  EXPECT_EQ(light.appBarTheme.toolbarHeight, 56);
  EXPECT_EQ(light.appBarTheme.centerTitle, false);
  // Built from both colour and size, so the comparison fails if either is missing or differs.
  EXPECT_EQ(light.appBarTheme.iconTheme, (RVIconThemeData{c(0xFFFFFF), 24.0}));
  EXPECT_EQ(light.appBarTheme.actionsIconTheme, (RVIconThemeData{c(0xFFFFFF), 24.0}));

  // Text sizes: bodies 16/14/12, titles from the title style at 18/14/12, weight 500.
  for (const RVTextTheme* theme : {&light.textTheme, &light.primaryTextTheme}) {
    EXPECT_EQ(theme->bodyLarge.fontSize, 16);
    EXPECT_EQ(theme->bodyMedium.fontSize, 14);
    EXPECT_EQ(theme->bodySmall.fontSize, 12);
    EXPECT_EQ(theme->titleLarge.fontSize, 18);
    EXPECT_EQ(theme->titleMedium.fontSize, 14);
    EXPECT_EQ(theme->titleSmall.fontSize, 12);
    EXPECT_EQ(theme->titleSmall.fontWeight, 500);
    // The primary theme's titles come from the ordinary theme's title style.
    EXPECT_EQ(theme->titleLarge.color, light.textTheme.titleLarge.color);
  }
  // Keeps the loop above honest: sizes and title colours agree between the two text themes, but
  // the body colours must not.
  EXPECT_NE(light.primaryTextTheme.bodyLarge.color, light.textTheme.bodyLarge.color);

  // An assertion rather than an expectation, because the lines below read through the optional and
  // must not run when it is empty.
  ASSERT_TRUE(light.filledButtonTheme);
  EXPECT_EQ(light.filledButtonTheme->backgroundColor, c(0x005CB2));
  EXPECT_EQ(light.filledButtonTheme->foregroundColor, c(0xFFFFFF));
  // The top byte is the strength of the overlay: 0x0F is 15 of 255, about 6 percent, and 0x19 is
  // 25, about 10 percent when pressed. Filled buttons are tinted with their white foreground,
  // outlined ones with the primary colour.
  EXPECT_EQ(light.filledButtonTheme->overlayColor, RVColor(0x0FFFFFFF));
  EXPECT_EQ(light.filledButtonTheme->pressedOverlayColor, RVColor(0x19FFFFFF));
  EXPECT_EQ(light.outlinedButtonTheme->overlayColor, RVColor(0x0F005CB2));
  EXPECT_EQ(light.snackBarTheme.contentTextStyle->fontSize, 12);
  // Set in the dark variant only; the light one leaves the choice to the toolkit, which the next
  // line checks.
  EXPECT_EQ(dark.datePickerTheme.todayForegroundColor, c(0xFFFFFF));
  EXPECT_FALSE(light.datePickerTheme.todayForegroundColor);
  EXPECT_EQ(light.tabBarTheme.unselectedLabelColor, c(0x7F7F7F));
  EXPECT_EQ(light.tabBarTheme.labelColor, c(0x000000));
  // The value is 20 / 3, which has no exact binary form, so the comparison allows for a few units
  // of rounding.
  EXPECT_DOUBLE_EQ(light.tooltipTheme.padding->left, 6.666666666666667);
  EXPECT_EQ(light.tooltipTheme.textStyle->color, c(0xFFFFFF));
}

// Orlo and Lumora set withDefaultButtonShapes and the other two do not. The flag affects the
// shape's kind and radius alone: the outlined button's border, 2 wide in the primary colour, is
// expected for both groups.
TEST(ThemesTest, ButtonShapesFollowTheDefaultShapesFlag) {
  struct Case {
    RVTheme theme;
    RVShape::Kind kind;
    double radius;
  } cases[] = {
      {RVTheme::TallisMerrow, RVShape::Kind::roundedRectangle, 5},
      {RVTheme::Korvo, RVShape::Kind::roundedRectangle, 5},
      {RVTheme::Orlo, RVShape::Kind::toolkitDefault, 0},
      {RVTheme::Lumora, RVShape::Kind::toolkitDefault, 0},
  };
  for (const Case& k : cases) {
    const RVThemeData& t = themeOf(k.theme).light();
    SCOPED_TRACE(toString(k.theme));
    EXPECT_EQ(t.filledButtonTheme->shape->kind, k.kind);
    EXPECT_EQ(t.elevatedButtonTheme->shape->kind, k.kind);
    EXPECT_EQ(t.outlinedButtonTheme->shape->kind, k.kind);
    EXPECT_EQ(t.filledButtonTheme->shape->radius, k.radius);
    EXPECT_EQ(t.outlinedButtonTheme->shape->side, (RVBorderSide{t.colorScheme.primary, 2, true}));
  }
  // The tooltip's corners are square whatever radius is asked for.
  EXPECT_EQ(toolTipBorderDecorationAll(5).radius, 0);
  EXPECT_EQ(toolTipBorderDecorationAll(0).radius, 0);
  EXPECT_EQ(toolTipBorderDecorationAll(5).color, c(0x009688));
  EXPECT_EQ(toolTipBorderDecorationAll(5).border, (RVBorderSide{c(0xCFD8DC), 1, true}));
}

// The two themes treat the app bar differently. Sorvik starts from an empty app bar theme and so
// loses what BaseTheme had set, whereas Brinkmor changes single fields and keeps the rest.
TEST(ThemesTest, SorvikAndBrinkmorAppBars) {
  const RVThemeData& sorvikLight = ThemeSorvik::instance().light();
  const RVThemeData& sorvikDark = ThemeSorvik::instance().dark();
  EXPECT_EQ(sorvikLight.appBarTheme.iconTheme->color, c(0x1E358C));
  EXPECT_EQ(sorvikDark.appBarTheme.iconTheme->color, c(0x000000));
  // Replaced as a whole: the height and action icons go back to the defaults.
  EXPECT_FALSE(sorvikLight.appBarTheme.toolbarHeight);
  EXPECT_FALSE(sorvikLight.appBarTheme.actionsIconTheme);

  const RVThemeData& brinkmorDark = ThemeBrinkmor::instance().dark();
  // The size of 24 comes from BaseTheme and shows that Brinkmor recolours the existing icon theme
  // instead of making a new one.
  EXPECT_EQ(brinkmorDark.appBarTheme.iconTheme, (RVIconThemeData{c(0x000000), 24.0}));
  // Still white beside black leading icons, because the override touches iconTheme and leaves
  // actionsIconTheme as it was.
  EXPECT_EQ(brinkmorDark.appBarTheme.actionsIconTheme->color, c(0xFFFFFF));
  EXPECT_EQ(ThemeBrinkmor::instance().light().appBarTheme.iconTheme->color, c(0x1A255E));
}

// Counts entries of exactly type T. A lookup through extension() hands back a single object and
// would not reveal that a type is listed twice.
template <class T>
int countOf(const RVThemeData& t) {
  int n = 0;
  for (const auto& e : t.extensions) n += e->type() == typeid(T) ? 1 : 0;
  return n;
}

TEST(ThemesTest, ExtensionListsPerTheme) {
  for (RVTheme theme : allRVThemes()) {
    // The default theme brings no extensions, so the counts below would be 0 and the button lookup
    // would have nothing to point to.
    if (theme == RVTheme::Default) continue;
    for (auto b : {RVBrightness::light, RVBrightness::dark}) {
      const RVThemeData& t = variant(theme, b);
      SCOPED_TRACE(label(theme, b));
      EXPECT_EQ(countOf<RVDialogThemeExtension>(t), 1);
      EXPECT_EQ(countOf<RVButtonThemeExtension>(t), 1);
      const auto* button = t.extension<RVButtonThemeExtension>();
      // These three supply a button extension through their options; the others must receive the
      // one BaseTheme adds. Either way there is exactly one.
      const bool own =
          theme == RVTheme::Orlo || theme == RVTheme::Lumora || theme == RVTheme::Brinkmor;
      EXPECT_EQ(*button, own ? RVButtonThemeExtension(50.0, 37.5, 10.0, 5.0, false, false, false)
                             : RVButtonThemeExtension(50.0, 50.0, 10.0, 5.0));
    }
  }
  // Order: the theme's own lists, then the computed dialog extension.
  auto types = [](const RVThemeData& t) {
    // std::type_index wraps a type_info reference so that it can be stored in a vector and
    // compared, which type_info itself does not allow.
    std::vector<std::type_index> out;
    for (const auto& e : t.extensions) out.push_back(e->type());
    return out;
  };
  // The shared list comes first, five entries here, then the three of the light list, and last the
  // dialog extension that BaseTheme computes.
  const std::vector<std::type_index> orloLight = {
      typeid(RVButtonThemeExtension),     typeid(RVCustomerStorageUsedIndicatorThemeExtension),
      typeid(RVCampaignThemeExtension),   typeid(RVDesktopThemeExtension),
      typeid(RVFormFieldThemeExtension),  typeid(RVApplicationScaffoldThemeExtension),
      typeid(RVDrawerMenuThemeExtension), typeid(RVDrawerMenuItemThemeExtension),
      typeid(RVDialogThemeExtension)};
  EXPECT_EQ(types(ThemeOrlo::instance().light()), orloLight);
  // Brinkmor has no form field extension, and its drawer extensions stand before the desktop one
  // because they belong to the shared list. The scaffold is the single entry from the dark list.
  const std::vector<std::type_index> brinkmorDark = {
      typeid(RVButtonThemeExtension),
      typeid(RVCustomerStorageUsedIndicatorThemeExtension),
      typeid(RVCampaignThemeExtension),
      typeid(RVDrawerMenuThemeExtension),
      typeid(RVDrawerMenuItemThemeExtension),
      typeid(RVDesktopThemeExtension),
      typeid(RVApplicationScaffoldThemeExtension),
      typeid(RVDialogThemeExtension)};
  EXPECT_EQ(types(ThemeBrinkmor::instance().dark()), brinkmorDark);

  // Variant values computed with darken.
  const auto* lumoraScaffold =
      ThemeLumora::instance().light().extension<RVApplicationScaffoldThemeExtension>();
  // The light variant darkens 0xBEDCF9 by 80, the dark one by 100, which is why 0x77B6F2 further
  // down is a little darker than this.
  EXPECT_EQ(lumoraScaffold->color2, c(0x85BDF4));
  const auto* lumoraDark =
      ThemeLumora::instance().dark().extension<RVApplicationScaffoldThemeExtension>();
  EXPECT_EQ(lumoraDark->color1, c(0x30C6FF));
  EXPECT_EQ(lumoraDark->color2, c(0x77B6F2));
  const auto* orloDark =
      ThemeOrlo::instance().dark().extension<RVApplicationScaffoldThemeExtension>();
  // For greys the drop is the same in each channel: 247 falls by 78 to 169 at an amount of 200,
  // and 240 falls by 39 to 201 at 100.
  EXPECT_EQ(orloDark->color1, c(0xA9A9A9));
  EXPECT_EQ(orloDark->color2, c(0xC9C9C9));
  const auto* orloMenu = ThemeOrlo::instance().dark().extension<RVDrawerMenuThemeExtension>();
  EXPECT_EQ(orloMenu->color1, c(0xB1B1B1));
  EXPECT_EQ(orloMenu->color2, c(0xD8D8D8));
  // Compared with a full ARGB value because this colour is translucent; c() could not express its
  // alpha.
  EXPECT_EQ(ThemeOrlo::instance().light().extension<RVDesktopThemeExtension>()->color2,
            RVColor(0xDD000000));

  // The computed dialog colours of the maker's theme.
  struct Dialog {
    RVBrightness b;
    std::uint32_t colours[6];
  } dialogs[] = {
      {RVBrightness::light, {0x00ADF0, 0xFFFFFF, 0xCFCFCF, 0xFFFFFF, 0x000000, 0x000000}},
      {RVBrightness::dark, {0x4A4A4A, 0x000000, 0x818181, 0xFFFFFF, 0xFFFFFF, 0x000000}},
  };
  for (const Dialog& d : dialogs) {
    const auto* e = variant(RVTheme::TallisMerrow, d.b).extension<RVDialogThemeExtension>();
    const OptColor got[] = {e->color1, e->color2, e->color3, e->color4, e->color5, e->color6};
    // The fields are optional, so an unset one is unequal to the expected colour and fails instead
    // of passing unnoticed. Adding 1 makes the message match the field names, which count from
    // color1.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c(d.colours[i])) << "colour " << i + 1;
  }
}

TEST(ThemesTest, DefaultThemeKeepsTheLightSchemeInItsDarkVariant) {
  const ThemeDefault& theme = ThemeDefault::instance();
  EXPECT_EQ(theme.light().colorScheme.brightness, RVBrightness::light);
  // Kept as built: the dark variant's scheme is of light brightness.
  EXPECT_EQ(theme.dark().colorScheme.brightness, RVBrightness::light);
  // Compares the complete scheme, so a change that gives the dark variant a scheme of its own
  // fails here even if the brightness stays light.
  EXPECT_EQ(theme.dark().colorScheme, theme.light().colorScheme);
  // Outside the colour scheme the dark variant does take dark defaults, such as this background.
  EXPECT_EQ(theme.dark().scaffoldBackgroundColor,
            defaultThemeData(RVBrightness::dark).scaffoldBackgroundColor);
  EXPECT_TRUE(theme.light().extensions.empty());
}

TEST(ThemeModelTest, ServesTheMakersThemeAndSharesInstances) {
  const RVThemeModel model;
  EXPECT_EQ(toString(model.theme()), "RVTheme.TallisMerrow");
  // Comparing addresses shows that the model hands out the theme's shared data. A copy with equal
  // colours would fail.
  EXPECT_EQ(&model.light(), &ThemeTallisMerrow::instance().light());
  EXPECT_EQ(&model.dark(), &ThemeTallisMerrow::instance().dark());
  EXPECT_EQ(model.light().colorScheme.primary, c(0x005CB2));
  EXPECT_EQ(model.dark().colorScheme.primary, c(0x4A4A4A));
  // The default theme and the seven branded ones.
  ASSERT_EQ(model.themes().size(), 8u);
  const RVThemeModel again;
  for (RVTheme theme : allRVThemes()) {
    // The map entries hold pointers, so two separate models must lead to the same objects.
    EXPECT_EQ(model.themes().at(theme).light, again.themes().at(theme).light) << toString(theme);
    EXPECT_EQ(model.themes().at(theme).dark, &themeOf(theme).dark()) << toString(theme);
  }
  std::vector<std::string> names;
  for (RVTheme theme : allRVThemes()) names.push_back(toString(theme));
  // Pins the order of allRVThemes() as well as the spelling, including the RVTheme prefix, so
  // inserting a theme in the middle changes this list.
  EXPECT_EQ(names,
            (std::vector<std::string>{"RVTheme.Default", "RVTheme.Sorvik", "RVTheme.Orlo",
                                      "RVTheme.Pellow", "RVTheme.TallisMerrow", "RVTheme.Lumora",
                                      "RVTheme.Brinkmor", "RVTheme.Korvo"}));
}

// A theme's own from() is the one applied, because the theme data are built
// after the theme object is complete.
TEST(BaseThemeTest, BuildsThroughTheMostDerivedFrom) {
  // Overrides from() in the same way as Sorvik and Brinkmor: call the base version, then change
  // the result. The card colour is an arbitrary marker that shows the override was used.
  struct Tagged : BaseTheme {
    Tagged() : BaseTheme(c(0xED2E1C), c(0x005CB2), c(0x00ADF0), c(0xCCF1FF)) {}
    RVThemeData from(const RVThemeData& base) const override {
      ++calls;
      RVThemeData t = BaseTheme::from(base);
      t.cardColor = c(0x123456);
      return t;
    }
    // Mutable because from() is const but has to count its calls.
    mutable int calls = 0;
  };
  const Tagged theme;
  // Nothing is built during construction. A virtual call made from the BaseTheme constructor would
  // reach BaseTheme::from(), since the derived part does not exist yet, and the marker colour
  // would be lost.
  EXPECT_EQ(theme.calls, 0);
  EXPECT_EQ(theme.light().cardColor, c(0x123456));
  EXPECT_EQ(theme.dark().cardColor, c(0x123456));
  // Two variants were read and each was built once.
  EXPECT_EQ(theme.calls, 2);
}

TEST(BaseThemeTest, GivenButtonExtensionIsKept) {
  BaseTheme::Options options;
  auto own = std::make_shared<RVButtonThemeExtension>(1.0, 2.0, 3.0, 4.0, true, true, true);
  // Only the dark list gets an extension, so the test covers both outcomes: the dark variant keeps
  // the given one, and the light variant falls back to the default sizes.
  options.extensionsDark = {own};
  const BaseTheme theme(c(0xED2E1C), c(0x005CB2), c(0x00ADF0), c(0xCCF1FF), options);
  // Dereferences both sides to compare the values, not the pointers.
  EXPECT_EQ(*theme.dark().extension<RVButtonThemeExtension>(), *own);
  EXPECT_EQ(*theme.light().extension<RVButtonThemeExtension>(),
            RVButtonThemeExtension(50.0, 50.0, 10.0, 5.0));
}

}  // namespace
}  // namespace pkg_themes
