// BaseTheme::from, in the order it styles a theme data: derived colours, the
// extension list, then each component's settings.
#include "pkg_themes/base_theme.h"

#include "pkg_themes/rv_theme_extensions.h"

namespace pkg_themes {
namespace {

constexpr RVColor kWhite = RVColor::white();
constexpr RVColor kTertiaryContainer = RVColor::rgb(0xCFCFCF);
constexpr RVColor kDisabled = RVColor::rgb(0xDCDCDC);
constexpr RVColor kTeal = RVColor::rgb(0x009688);

// Text and icons laid over a background take their colour from here, so a changed background keeps
// them legible without a second constant to maintain.
RVColor on(RVColor c) { return mostContrastingBlackOrWhite(c); }

RVShape rounded(double radius, std::optional<RVBorderSide> side = std::nullopt) {
  return RVShape{RVShape::Kind::roundedRectangle, radius, side};
}

// The style is taken by value, so the caller's copy stays as it was. Without a weight the style's
// own weight is kept; colour, family and letter spacing pass through untouched.
RVTextStyle sized(RVTextStyle style, double size, std::optional<int> weight = std::nullopt) {
  style.fontSize = size;
  if (weight) style.fontWeight = weight;
  return style;
}

// Compares the exact type each entry reports, and steps over null entries, so a list with empty
// pointers can be searched too.
template <class T>
bool holds(const RVThemeExtensions& list) {
  for (const auto& e : list) {
    if (e && e->type() == typeid(T)) return true;
  }
  return false;
}

RVButtonStyle styleButton(RVColor background, RVColor overlay, bool defaultShapes) {
  RVButtonStyle b;
  b.backgroundColor = background;
  b.foregroundColor = on(background);
  b.iconColor = on(background);
  // Overlays are faint tints laid over the background: alpha 15 of 255 is about 6 %, and 25 while
  // pressed is about 10 %.
  b.overlayColor = overlay.withAlpha(15);
  b.pressedOverlayColor = overlay.withAlpha(25);
  b.padding = RVEdgeInsets::all(0);
  b.clickCursor = true;
  // The transparent border is 2 wide like the visible one of the outlined buttons below, so both
  // kinds take up the same room.
  b.shape = defaultShapes ? RVShape{} : rounded(5, RVBorderSide{RVColor::transparent(), 2, true});
  return b;
}

}  // namespace

RVBoxDecoration toolTipBorderDecorationAll(double radius) {
  RVBoxDecoration d;
  d.color = kTeal;
  d.border = RVBorderSide{BaseTheme::kHighlight, 1, true};
  // The maker's tooltips have square corners: a non-zero radius still gives
  // each corner a radius of zero.
  (void)radius;
  d.radius = 0;
  return d;
}

// Stores the colours and options only; no theme data is made until light() or dark() is first
// called.
BaseTheme::BaseTheme(RVColor accent, RVColor primary, RVColor secondary, RVColor tertiary,
                     Options options)
    : accent_(accent),
      primary_(primary),
      secondary_(secondary),
      tertiary_(tertiary),
      options_(std::move(options)) {}

// The reference points into this object, so it must not outlive it. Building comes first because
// light_ is filled only there.
const RVThemeData& BaseTheme::light() const {
  build();
  return light_;
}

const RVThemeData& BaseTheme::dark() const {
  build();
  return dark_;
}

// Both brightnesses are made together, once, whichever is asked for first. Threads that arrive
// during the first call wait for it to finish, and if it throws, the next call tries again.
void BaseTheme::build() const {
  std::call_once(built_, [this] {
    light_ = from(defaultThemeData(RVBrightness::light));
    dark_ = from(defaultThemeData(RVBrightness::dark));
  });
}

RVThemeData BaseTheme::from(const RVThemeData& base) const {
  const bool light = base.isLight();
  // Dark mode uses the same four colours passed through monochrome, so a theme needs no separate
  // dark palette.
  const RVColor A = light ? accent_ : monochrome(accent_);
  const RVColor P = light ? primary_ : monochrome(primary_);
  const RVColor S = light ? secondary_ : monochrome(secondary_);
  const RVColor T = light ? tertiary_ : monochrome(tertiary_);
  const RVColor H = light ? kHighlight : monochrome(kHighlight);
  // B is the background that most surfaces below share: white in light mode, and in dark mode the
  // colour that contrasts most with white, which is black.
  const RVColor B = light ? kWhite : on(kWhite);

  // Works on a copy, so the options stay unchanged for the other brightness. The shared extensions
  // go in first, then those of this brightness.
  RVThemeExtensions extensions = options_.extensions;
  const RVThemeExtensions& variant = light ? options_.extensionsLight : options_.extensionsDark;
  extensions.insert(extensions.end(), variant.begin(), variant.end());
  // The defaults are added only after both lists are joined, so an extension given in either one
  // suppresses the default of its type.
  if (!holds<RVButtonThemeExtension>(extensions)) {
    extensions.push_back(std::make_shared<RVButtonThemeExtension>(50.0, 50.0, 10.0, 5.0));
  }
  if (!holds<RVDialogThemeExtension>(extensions)) {
    auto dialog = std::make_shared<RVDialogThemeExtension>();
    // color1 has to be set before color4, which is its contrast colour and reads it back through
    // the pointer.
    dialog->color1 = light ? S : monochrome(P);
    dialog->color2 = B;
    dialog->color3 = light ? kTertiaryContainer : darken(kTertiaryContainer, 200);
    dialog->color4 = on(*dialog->color1);
    dialog->color5 = on(B);
    dialog->color6 = on(kTertiaryContainer);
    extensions.push_back(std::move(dialog));
  }

  // Starts from a full copy, so whatever is not assigned below, such as the error and outline
  // colours, keeps the base's value.
  RVThemeData t = base;
  t.primaryColor = P;
  t.primaryColorDark = darken(P, 75);
  t.primaryColorLight = lighten(P, 75);
  t.highlightColor = H;
  t.disabledColor = kDisabled;
  t.scaffoldBackgroundColor = B;
  t.canvasColor = B;
  t.cardColor = B;

  // A reference into t: these assignments change the result directly, while base.colorScheme keeps
  // the values that the text button reads later.
  RVColorScheme& s = t.colorScheme;
  s.primary = P, s.onPrimary = on(P), s.primaryContainer = B, s.onPrimaryContainer = on(B);
  s.inversePrimary = S;
  s.secondary = S, s.onSecondary = on(S), s.secondaryContainer = B, s.onSecondaryContainer = on(B);
  s.tertiary = T, s.onTertiary = on(T);
  s.tertiaryContainer = kTertiaryContainer, s.onTertiaryContainer = on(kTertiaryContainer);
  s.surface = B, s.surfaceTint = B, s.surfaceContainer = B;

  const RVTextStyle& titleBase = base.textTheme.titleLarge;
  // Body styles keep their own colour and weight and change only in size. With the default type
  // scale, titleLarge goes from size 22 and weight 400 to 18 and 500.
  for (RVTextTheme* theme : {&t.textTheme, &t.primaryTextTheme}) {
    theme->bodyLarge = sized(theme->bodyLarge, 16);
    theme->bodyMedium = sized(theme->bodyMedium, 14);
    theme->bodySmall = sized(theme->bodySmall, 12);
    // Both take their titles from the ordinary text theme's title style.
    theme->titleLarge = sized(titleBase, 18, 500);
    theme->titleMedium = sized(titleBase, 14, 500);
    theme->titleSmall = sized(titleBase, 12, 500);
  }

  // Three cases: no colour given means black or white against P; a given colour is used as it is
  // in light mode; in dark mode it is turned to its monochrome form and the contrast colour of
  // that is used.
  const RVColor F = !options_.onAppBar ? on(P)
                    : light            ? *options_.onAppBar
                                       : on(monochrome(*options_.onAppBar));
  RVAppBarTheme& bar = t.appBarTheme;
  bar.backgroundColor = options_.appBar.value_or(P);  // an explicit colour also in dark mode
  bar.foregroundColor = F;
  bar.centerTitle = false;
  bar.toolbarHeight = 56;
  // Only the colour is replaced, so the base's icon size survives: 24 when the base comes from
  // defaultThemeData.
  RVIconThemeData barIcons = base.appBarTheme.iconTheme.value_or(RVIconThemeData{});
  barIcons.color = F;
  bar.iconTheme = barIcons;
  bar.actionsIconTheme = barIcons;

  t.drawerTheme.backgroundColor = B;
  t.drawerTheme.shape = RVShape{RVShape::Kind::rectangle, 0, std::nullopt};
  t.dividerTheme.color = darken(B, 200);
  // In dark mode B is also the canvas colour, so dialogs take P there instead of B.
  t.dialogTheme.backgroundColor = light ? B : P;
  t.dialogTheme.shape = rounded(10);

  t.elevatedButtonTheme = styleButton(P, B, options_.withDefaultButtonShapes);
  t.filledButtonTheme = styleButton(P, B, options_.withDefaultButtonShapes);

  RVButtonStyle text;
  // These colours come from the base's scheme, not from the one derived above, so a text button
  // does not follow the theme's own colours.
  text.backgroundColor = base.colorScheme.surface;
  text.foregroundColor = base.colorScheme.onSurface;
  text.disabledForegroundColor = kDisabled;
  text.iconColor = base.colorScheme.onSurface;
  text.overlayColor = B.withAlpha(15);
  text.pressedOverlayColor = B.withAlpha(25);
  t.textButtonTheme = text;

  RVButtonStyle outlined;
  // Background and foreground stay unset here; toStyleSheet fills them with transparent and the
  // scheme's primary.
  outlined.iconColor = P;
  outlined.overlayColor = P.withAlpha(15);
  outlined.pressedOverlayColor = P.withAlpha(25);
  outlined.padding = RVEdgeInsets::all(0);
  outlined.clickCursor = true;
  const RVBorderSide outline{P, 2, true};
  // The default shape still carries the outline. Its kind gives no radius of its own, so
  // buttonRules falls back to 20, against 5 for the rounded shape.
  outlined.shape = options_.withDefaultButtonShapes
                       ? RVShape{RVShape::Kind::toolkitDefault, 0, outline}
                       : rounded(5, outline);
  t.outlinedButtonTheme = outlined;

  t.iconTheme.color = P;

  t.snackBarTheme.backgroundColor = P;
  RVTextStyle snack;
  snack.color = on(P);
  snack.fontSize = 12;
  t.snackBarTheme.contentTextStyle = snack;

  t.datePickerTheme.backgroundColor = light ? B : P;
  // Set in dark mode only; in light mode the value of the base stands.
  if (!light) t.datePickerTheme.todayForegroundColor = on(B);
  t.datePickerTheme.shape = rounded(10);

  t.floatingActionButtonTheme.backgroundColor = A;
  t.floatingActionButtonTheme.foregroundColor = on(A);
  t.floatingActionButtonTheme.clickCursor = true;

  t.tabBarTheme.indicatorColor = A;
  t.tabBarTheme.labelColor = on(B);
  t.tabBarTheme.unselectedLabelColor = RVColor::rgb(0x7F7F7F);

  // Neither the box nor its text depends on the brightness, so tooltips look the same in light and
  // dark mode.
  t.tooltipTheme.decoration = toolTipBorderDecorationAll(5);
  RVTextStyle tip;
  tip.color = on(kTeal);
  tip.fontSize = 12;
  t.tooltipTheme.textStyle = tip;
  // A third of 20, about 6.67; toStyleSheet writes it with two decimals.
  t.tooltipTheme.padding = RVEdgeInsets::all(20.0 / 3.0);

  t.popupMenuTheme.color = B;
  t.popupMenuTheme.surfaceTintColor = B;

  // Replaces the base's list: extensions the base carried are not taken over, only those from the
  // options and the defaults.
  t.extensions = std::move(extensions);
  return t;
}

}  // namespace pkg_themes
