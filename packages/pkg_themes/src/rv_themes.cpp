/*
 * Defines the brand themes as data plus a few adjustments on top of BaseTheme. The helpers at the
 * top build shared extension objects, the Options functions gather them into one list for both
 * variants and one list per brightness, and the constructors pass these on with four brand
 * colours. Sorvik and Brinkmor also override from(), which lets BaseTheme::from() do its work and
 * then changes the result. ThemeDefault fills its two variants itself. Callers reach each theme
 * through instance(), which builds it on first use.
 */
#include "pkg_themes/rv_themes.h"

#include <array>

#include "pkg_themes/rv_theme_extensions.h"

namespace pkg_themes {
namespace {

RVColor rgb(std::uint32_t v) { return RVColor::rgb(v); }
constexpr RVColor kWhite = RVColor::white();
// The top byte is alpha: 0xDD is 221 of 255, about 87 percent opaque. The rgb() helper takes no
// alpha, so the full ARGB value is spelled out.
constexpr RVColor kBlack87 = RVColor(0xDD000000);

// The object is mutable only while fill runs; the returned pointer is to const, because both
// variants of a theme may hold the same extension. Fields that fill leaves alone keep the defaults
// of T.
template <class T, class F>
std::shared_ptr<const RVThemeExtension> ext(F fill) {
  auto e = std::make_shared<T>();
  fill(*e);
  return e;
}

// BaseTheme adds a button extension of its own, with 50 as the second size, only where a theme
// brings none. Listing this one therefore replaces that default instead of doubling it.
std::shared_ptr<const RVThemeExtension> buttons() {
  return std::make_shared<RVButtonThemeExtension>(50.0, 37.5, 10.0, 5.0, false, false, false);
}

std::shared_ptr<const RVThemeExtension> storage(RVColor a, RVColor b, RVColor c) {
  return ext<RVCustomerStorageUsedIndicatorThemeExtension>(
      [&](auto& e) { e.color1 = a, e.color2 = b, e.color3 = c; });
}

// Entry n of the array lands in colour n + 1, so c[2] becomes color3. Order is the sole link
// between a theme's list and the fields.
std::shared_ptr<const RVThemeExtension> campaign(std::array<RVColor, 9> c) {
  return ext<RVCampaignThemeExtension>([&](auto& e) {
    e.color1 = c[0], e.color2 = c[1], e.color3 = c[2], e.color4 = c[3], e.color5 = c[4];
    e.color6 = c[5], e.color7 = c[6], e.color8 = c[7], e.color9 = c[8];
  });
}

std::shared_ptr<const RVThemeExtension> desktop(OptColor a, OptColor b) {
  return ext<RVDesktopThemeExtension>([&](auto& e) { e.size = 50, e.color1 = a, e.color2 = b; });
}

// Only the second padding and decoration are set; the first pair stays unset, which a reader can
// tell apart from a zero inset or a transparent fill.
std::shared_ptr<const RVThemeExtension> formField(RVColor fill) {
  return ext<RVFormFieldThemeExtension>([&](auto& e) {
    e.padding2 = RVEdgeInsets::symmetric(5, 0);
    RVBoxDecoration d;
    d.color = fill;
    e.decoration2 = d;
  });
}

std::shared_ptr<const RVThemeExtension> scaffold(RVColor a, RVColor b) {
  return ext<RVApplicationScaffoldThemeExtension>([&](auto& e) { e.color1 = a, e.color2 = b; });
}

std::shared_ptr<const RVThemeExtension> drawerMenu(OptColor a, OptColor b) {
  return ext<RVDrawerMenuThemeExtension>([&](auto& e) { e.color1 = a, e.color2 = b; });
}

std::shared_ptr<const RVThemeExtension> drawerItem(RVColor a, RVColor b, RVColor c, RVColor d) {
  return ext<RVDrawerMenuItemThemeExtension>(
      [&](auto& e) { e.color1 = a, e.color2 = b, e.color3 = c, e.color4 = d; });
}

BaseTheme::Options orloOptions() {
  const RVColor pink = rgb(0xE4007A);
  BaseTheme::Options o;
  o.appBar = kWhite;
  o.onAppBar = pink;
  // Leaves the button shapes to the toolkit; without the flag BaseTheme gives them rounded corners
  // of radius 5.
  o.withDefaultButtonShapes = true;
  // These apply to both variants, so the pink here stays pink in dark mode, where the scheme's
  // primary turns grey.
  o.extensions = {buttons(), storage(rgb(0xFADCEC), pink, RVColor::black()),
                  campaign({rgb(0xF7F7F7), kWhite, pink, kWhite, rgb(0x707070), kWhite,
                            RVColor::black(), kWhite, rgb(0xC0C0C0)}),
                  desktop(rgb(0xF7F7F7), kBlack87), formField(rgb(0xF6F5F5))};
  o.extensionsLight = {scaffold(rgb(0xF7F7F7), rgb(0xF0F0F0)), drawerMenu(kWhite, kWhite),
                       drawerItem(kWhite, RVColor::black(), kWhite, pink)};
  // A larger amount gives a darker result: white becomes 0xB1B1B1 at 200 and 0xD8D8D8 at 100.
  o.extensionsDark = {scaffold(darken(rgb(0xF7F7F7), 200), darken(rgb(0xF0F0F0), 100)),
                      drawerMenu(darken(kWhite, 200), darken(kWhite, 100)),
                      drawerItem(darken(kWhite, 200), RVColor::black(), kWhite, pink)};
  return o;
}

BaseTheme::Options lumoraOptions() {
  const RVColor blue = rgb(0x005CB2);
  const RVColor cyan = rgb(0x00ADF0);
  const RVColor pale = rgb(0xBEDCF9);
  const RVColor ice = rgb(0xCCF1FF);
  BaseTheme::Options o;
  o.appBar = blue;
  o.onAppBar = kWhite;
  o.withDefaultButtonShapes = true;
  o.extensions = {buttons(), storage(pale, blue, blue),
                  campaign({rgb(0xF0EFF0), kWhite, blue, kWhite, cyan, kWhite, blue, kWhite, pale}),
                  desktop(ice, kBlack87), formField(ice)};
  o.extensionsLight = {scaffold(rgb(0xF0EFF0), darken(pale, 80)), drawerMenu(kWhite, ice),
                       drawerItem(kWhite, blue, kWhite, cyan)};
  // Besides the darkened backgrounds, the second drawer item colour changes from blue to white
  // here.
  o.extensionsDark = {scaffold(darken(ice, 200), darken(pale, 100)),
                      drawerMenu(darken(kWhite, 200), darken(kWhite, 100)),
                      drawerItem(darken(kWhite, 200), kWhite, kWhite, cyan)};
  return o;
}

BaseTheme::Options brinkmorOptions() {
  const RVColor navy = rgb(0x1A255E);
  const RVColor lilac = rgb(0xCCC9FF);
  const RVColor violet = rgb(0x7171B4);
  const RVColor t = RVColor::transparent();
  BaseTheme::Options o;
  // Not the final background: ThemeBrinkmor::from() replaces it in both variants.
  o.appBar = kWhite;
  o.onAppBar = navy;
  o.withDefaultButtonShapes = true;
  // The drawer extensions sit in the shared list, so they look the same in light and dark; only
  // the scaffold differs. The nullopt leaves the menu's color2 unset.
  o.extensions = {buttons(),
                  storage(lilac, violet, navy),
                  campaign({t, t, navy, lilac, violet, lilac, navy, lilac, rgb(0x9E9CE3)}),
                  drawerMenu(navy, std::nullopt),
                  drawerItem(navy, rgb(0xE9EAEE), rgb(0x9E9CE3), kWhite),
                  desktop(t, kBlack87)};
  o.extensionsLight = {scaffold(rgb(0xF7F7F7), rgb(0xF0F0F0))};
  o.extensionsDark = {scaffold(darken(rgb(0xF7F7F7), 200), darken(rgb(0xF0F0F0), 100))};
  return o;
}

}  // namespace

ThemeDefault::ThemeDefault() {
  light_ = defaultThemeData(RVBrightness::light);
  light_.colorScheme = colorSchemeFromSeed(kSeed, RVBrightness::light);
  dark_ = defaultThemeData(RVBrightness::dark);
  // Kept as the maker built it: the dark variant's scheme is generated with
  // the generator's default brightness, which is light.
  dark_.colorScheme = colorSchemeFromSeed(kSeed);
}

const ThemeDefault& ThemeDefault::instance() {
  // Built on the first call and shared from then on, so references and addresses taken from it
  // stay the same between calls. The other instance() methods work alike.
  static const ThemeDefault theme;
  return theme;
}

// The arguments are accent, primary, secondary and tertiary, in that order.
ThemeSorvik::ThemeSorvik()
    : BaseTheme(rgb(0xED2E1C), rgb(0x1E358C), rgb(0x001489), rgb(0xBEDCF9)) {}

const ThemeSorvik& ThemeSorvik::instance() {
  static const ThemeSorvik theme;
  return theme;
}

RVThemeData ThemeSorvik::from(const RVThemeData& base) const {
  // Must come first: the code below reads the finished brightness and primary colour from the
  // result.
  RVThemeData t = BaseTheme::from(base);
  // Replaced as a whole: what is not named here goes back to the defaults.
  RVAppBarTheme bar;
  if (t.isLight()) {
    bar.backgroundColor = kWhite;
    bar.foregroundColor = t.colorScheme.primary;
    bar.iconTheme = RVIconThemeData{t.colorScheme.primary, std::nullopt};
  } else {
    bar.backgroundColor = darken(kWhite, 100);
    bar.foregroundColor = mostContrastingBlackOrWhite(kWhite);
    bar.iconTheme = RVIconThemeData{RVColor::black(), std::nullopt};
  }
  bar.centerTitle = false;
  t.appBarTheme = bar;
  return t;
}

ThemeOrlo::ThemeOrlo()
    : BaseTheme(rgb(0xED2E1C), rgb(0xE4007A), rgb(0xF7F7F7), rgb(0xFADCEC), orloOptions()) {}

const ThemeOrlo& ThemeOrlo::instance() {
  static const ThemeOrlo theme;
  return theme;
}

ThemePellow::ThemePellow()
    : BaseTheme(rgb(0xB01842), rgb(0xB01842), rgb(0x00ADF0), rgb(0xBEDCF9)) {}

const ThemePellow& ThemePellow::instance() {
  static const ThemePellow theme;
  return theme;
}

ThemeTallisMerrow::ThemeTallisMerrow()
    : BaseTheme(rgb(0xED2E1C), rgb(0x005CB2), rgb(0x00ADF0), rgb(0xCCF1FF)) {}

const ThemeTallisMerrow& ThemeTallisMerrow::instance() {
  static const ThemeTallisMerrow theme;
  return theme;
}

// Shares its four colours with ThemeTallisMerrow; what sets it apart comes from lumoraOptions().
ThemeLumora::ThemeLumora()
    : BaseTheme(rgb(0xED2E1C), rgb(0x005CB2), rgb(0x00ADF0), rgb(0xCCF1FF), lumoraOptions()) {}

const ThemeLumora& ThemeLumora::instance() {
  static const ThemeLumora theme;
  return theme;
}

ThemeBrinkmor::ThemeBrinkmor()
    : BaseTheme(rgb(0xD82331), rgb(0x1A255E), rgb(0xE9E9ED), rgb(0x7171B4), brinkmorOptions()) {}

const ThemeBrinkmor& ThemeBrinkmor::instance() {
  static const ThemeBrinkmor theme;
  return theme;
}

RVThemeData ThemeBrinkmor::from(const RVThemeData& base) const {
  // Unlike ThemeSorvik, this edits the app bar theme in place, so the toolbar height and other
  // settings from BaseTheme survive.
  RVThemeData t = BaseTheme::from(base);
  const bool light = t.isLight();
  t.iconTheme.color = light ? RVColor::black() : rgb(0xC0C0C0);
  if (light) {
    t.appBarTheme.backgroundColor = rgb(0xF7F7F7);
  } else {
    t.appBarTheme.backgroundColor = darken(kWhite, 100);
    t.appBarTheme.foregroundColor = RVColor::black();
    // Working on a copy of the existing icon theme keeps its size of 24 while the colour changes.
    RVIconThemeData icons = t.appBarTheme.iconTheme.value_or(RVIconThemeData{});
    icons.color = RVColor::black();
    t.appBarTheme.iconTheme = icons;
    // The action icons keep the colour BaseTheme gave them.
  }
  return t;
}

ThemeKorvo::ThemeKorvo() : BaseTheme(rgb(0xED2E1C), rgb(0x3949AB), rgb(0x00ADF0), rgb(0xBEDCF9)) {}

const ThemeKorvo& ThemeKorvo::instance() {
  static const ThemeKorvo theme;
  return theme;
}

}  // namespace pkg_themes
