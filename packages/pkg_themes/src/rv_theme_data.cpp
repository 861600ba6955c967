/*
 * Supplies the theme values that other themes start from, and the blending of their parts.
 * defaultThemeData picks a fixed colour scheme for the brightness, then derives the surface
 * colours, text styles and icon colours from it. colorSchemeFromSeed instead computes a whole
 * scheme from one colour by moving its lightness. The lerp functions share a convention: two
 * missing values give a missing result, and one missing value is treated as an empty or faded form
 * of the other.
 */
#include "pkg_themes/rv_theme_data.h"

#include <QColor>
#include <algorithm>

namespace pkg_themes {
namespace {

// t is not clamped, so a value outside 0 to 1 runs past the ends.
double mix(double a, double b, double t) { return a + (b - a) * t; }

RVEdgeInsets scaled(const RVEdgeInsets& e, double f) {
  return {e.left * f, e.top * f, e.right * f, e.bottom * f};
}

std::optional<RVBorderSide> lerpSide(const std::optional<RVBorderSide>& a,
                                     const std::optional<RVBorderSide>& b, double t) {
  // Has to come first: below, a missing side is built from the other one, which must then exist.
  if (!a && !b) return std::nullopt;
  // A missing side is a side of no width in the other side's colour, faded out.
  const RVBorderSide from = a ? *a : RVBorderSide{b->color.withAlpha(0), 0, b->inside};
  const RVBorderSide to = b ? *b : RVBorderSide{a->color.withAlpha(0), 0, a->inside};
  // Colour and width move gradually, but inside cannot be blended and switches over at the halfway
  // point. Both colours are present here, so the blended colour is never empty.
  return RVBorderSide{*RVColor::lerp(from.color, to.color, t), mix(from.width, to.width, t),
                      t < 0.5 ? from.inside : to.inside};
}

// A tone of a colour: its hue with the saturation scaled and the lightness
// set to tone / 100.
RVColor tone(RVColor seed, double saturationScale, double toneValue, double hueShift = 0) {
  // The alpha of the seed is not read; two seeds that differ only in alpha give the same tone.
  QColor c(seed.red(), seed.green(), seed.blue());
  float h, s, l;
  c.getHslF(&h, &s, &l);
  // Qt reports a negative hue for greys, which have none. Zero stands in, so that adding the shift
  // cannot leave a negative hue.
  if (h < 0) h = 0;
  double hue = h + hueShift / 360.0;
  // Drops a whole turn, because fromHslF accepts hues from 0 to 1 only. A hue of 0.9 shifted by 60
  // degrees becomes 1.067 and then 0.067.
  hue -= static_cast<int>(hue);
  const QColor out = QColor::fromHslF(static_cast<float>(hue),
                                      static_cast<float>(std::clamp(s * saturationScale, 0.0, 1.0)),
                                      static_cast<float>(toneValue / 100.0));
  return RVColor::rgb((static_cast<std::uint32_t>(out.red()) << 16) |
                      (static_cast<std::uint32_t>(out.green()) << 8) |
                      static_cast<std::uint32_t>(out.blue()));
}

// One colour goes into all the styles; size, weight and letter spacing are fixed, so the light and
// dark scales differ in colour alone.
RVTextTheme typeScale(RVColor color) {
  auto style = [color](double size, int weight, double spacing) {
    RVTextStyle s;
    s.fontSize = size;
    s.fontWeight = weight;
    s.color = color;
    s.letterSpacing = spacing;
    return s;
  };
  RVTextTheme t;
  t.displayLarge = style(57, 400, -0.25);
  t.displayMedium = style(45, 400, 0);
  t.displaySmall = style(36, 400, 0);
  t.headlineLarge = style(32, 400, 0);
  t.headlineMedium = style(28, 400, 0);
  t.headlineSmall = style(24, 400, 0);
  t.titleLarge = style(22, 400, 0);
  t.titleMedium = style(16, 500, 0.15);
  t.titleSmall = style(14, 500, 0.1);
  t.bodyLarge = style(16, 400, 0.5);
  t.bodyMedium = style(14, 400, 0.25);
  t.bodySmall = style(12, 400, 0.4);
  t.labelLarge = style(14, 500, 0.1);
  t.labelMedium = style(12, 500, 0.5);
  t.labelSmall = style(11, 500, 0.5);
  return t;
}

}  // namespace

// A missing side counts as zero insets: a left inset of 8 going to nothing is 6 at t 0.25.
std::optional<RVEdgeInsets> RVEdgeInsets::lerp(const std::optional<RVEdgeInsets>& a,
                                               const std::optional<RVEdgeInsets>& b, double t) {
  if (!a && !b) return std::nullopt;
  if (!a) return scaled(*b, t);
  if (!b) return scaled(*a, 1 - t);
  return RVEdgeInsets{mix(a->left, b->left, t), mix(a->top, b->top, t), mix(a->right, b->right, t),
                      mix(a->bottom, b->bottom, t)};
}

std::optional<RVBoxDecoration> RVBoxDecoration::lerp(const std::optional<RVBoxDecoration>& a,
                                                     const std::optional<RVBoxDecoration>& b,
                                                     double t) {
  if (!a && !b) return std::nullopt;
  // The references below may bind to this object, so it must be declared before them and live as
  // long as they do.
  const RVBoxDecoration none;
  const RVBoxDecoration& from = a ? *a : none;
  const RVBoxDecoration& to = b ? *b : none;
  RVBoxDecoration out;
  out.color = RVColor::lerp(from.color, to.color, t);
  out.border = lerpSide(from.border, to.border, t);
  out.radius = mix(from.radius, to.radius, t);
  return out;
}

// Fields set in other win and its unset fields leave this style's value, so merging can replace a
// field but never clear one.
RVTextStyle RVTextStyle::merge(const RVTextStyle& other) const {
  RVTextStyle out = *this;
  if (other.fontSize) out.fontSize = other.fontSize;
  if (other.fontWeight) out.fontWeight = other.fontWeight;
  if (other.color) out.color = other.color;
  if (other.fontFamily) out.fontFamily = other.fontFamily;
  if (other.letterSpacing) out.letterSpacing = other.letterSpacing;
  return out;
}

// Every role is assigned in both branches; a role added to one has to be added to the other, or it
// keeps its initial value in that brightness.
RVColorScheme defaultColorScheme(RVBrightness brightness) {
  RVColorScheme s;
  s.brightness = brightness;
  auto c = [](std::uint32_t v) { return RVColor::rgb(v); };
  if (brightness == RVBrightness::light) {
    s.primary = c(0x6750A4), s.onPrimary = c(0xFFFFFF);
    s.primaryContainer = c(0xEADDFF), s.onPrimaryContainer = c(0x21005D);
    s.inversePrimary = c(0xD0BCFF);
    s.secondary = c(0x625B71), s.onSecondary = c(0xFFFFFF);
    s.secondaryContainer = c(0xE8DEF8), s.onSecondaryContainer = c(0x1D192B);
    s.tertiary = c(0x7D5260), s.onTertiary = c(0xFFFFFF);
    s.tertiaryContainer = c(0xFFD8E4), s.onTertiaryContainer = c(0x31111D);
    s.error = c(0xB3261E), s.onError = c(0xFFFFFF);
    s.errorContainer = c(0xF9DEDC), s.onErrorContainer = c(0x410E0B);
    s.surface = c(0xFFFBFE), s.onSurface = c(0x1C1B1F);
    s.surfaceVariant = c(0xE7E0EC), s.onSurfaceVariant = c(0x49454F);
    s.surfaceTint = c(0x6750A4), s.surfaceContainer = c(0xF3EDF7);
    s.inverseSurface = c(0x313033), s.onInverseSurface = c(0xF4EFF4);
    s.outline = c(0x79747E), s.outlineVariant = c(0xCAC4D0);
  } else {
    s.primary = c(0xD0BCFF), s.onPrimary = c(0x381E72);
    s.primaryContainer = c(0x4F378B), s.onPrimaryContainer = c(0xEADDFF);
    s.inversePrimary = c(0x6750A4);
    s.secondary = c(0xCCC2DC), s.onSecondary = c(0x332D41);
    s.secondaryContainer = c(0x4A4458), s.onSecondaryContainer = c(0xE8DEF8);
    s.tertiary = c(0xEFB8C8), s.onTertiary = c(0x492532);
    s.tertiaryContainer = c(0x633B48), s.onTertiaryContainer = c(0xFFD8E4);
    s.error = c(0xF2B8B5), s.onError = c(0x601410);
    s.errorContainer = c(0x8C1D18), s.onErrorContainer = c(0xF9DEDC);
    s.surface = c(0x1C1B1F), s.onSurface = c(0xE6E1E5);
    s.surfaceVariant = c(0x49454F), s.onSurfaceVariant = c(0xCAC4D0);
    s.surfaceTint = c(0xD0BCFF), s.surfaceContainer = c(0x211F26);
    s.inverseSurface = c(0xE6E1E5), s.onInverseSurface = c(0x313033);
    s.outline = c(0x938F99), s.outlineVariant = c(0x49454F);
  }
  // Shadow and scrim are black in both brightnesses, so they stand outside the branches.
  s.shadow = RVColor::black();
  s.scrim = RVColor::black();
  return s;
}

// Each role is a tone of one of six families, and a background and its text take tones far apart:
// primary is 40 with 100 on it in light mode, 80 with 20 on it in dark mode. The lightness is HSL
// lightness, so equal tones of different hues need not look equally bright.
RVColorScheme colorSchemeFromSeed(RVColor seed, RVBrightness brightness) {
  const bool light = brightness == RVBrightness::light;
  // Tone pairs (light, dark) of each role.
  auto pick = [light](double l, double d) { return light ? l : d; };
  // The families differ in how much of the seed's saturation they keep: all of it here, 0.35 for
  // secondary, and down to 0.08 for the neutrals, which leaves surfaces a slight tint of the seed.
  auto primary = [&](double t) { return tone(seed, 1.0, t); };
  auto secondary = [&](double t) { return tone(seed, 0.35, t); };
  // Half the saturation and a hue 60 degrees further on, so tertiary is told apart from primary by
  // hue too.
  auto tertiary = [&](double t) { return tone(seed, 0.5, t, 60); };
  auto neutral = [&](double t) { return tone(seed, 0.08, t); };
  auto neutralVariant = [&](double t) { return tone(seed, 0.16, t); };
  // Errors start from a fixed red and so stay red whatever the seed is.
  auto error = [&](double t) { return tone(RVColor::rgb(0xB3261E), 1.0, t); };
  RVColorScheme s;
  s.brightness = brightness;
  // Tone 100 is full lightness, so onPrimary is white in light mode for any seed.
  s.primary = primary(pick(40, 80)), s.onPrimary = primary(pick(100, 20));
  s.primaryContainer = primary(pick(90, 30)), s.onPrimaryContainer = primary(pick(10, 90));
  s.inversePrimary = primary(pick(80, 40));
  s.secondary = secondary(pick(40, 80)), s.onSecondary = secondary(pick(100, 20));
  s.secondaryContainer = secondary(pick(90, 30));
  s.onSecondaryContainer = secondary(pick(10, 90));
  s.tertiary = tertiary(pick(40, 80)), s.onTertiary = tertiary(pick(100, 20));
  s.tertiaryContainer = tertiary(pick(90, 30)), s.onTertiaryContainer = tertiary(pick(10, 90));
  s.error = error(pick(40, 80)), s.onError = error(pick(100, 20));
  s.errorContainer = error(pick(90, 30)), s.onErrorContainer = error(pick(10, 90));
  s.surface = neutral(pick(98, 6)), s.onSurface = neutral(pick(10, 90));
  s.surfaceVariant = neutralVariant(pick(90, 30));
  s.onSurfaceVariant = neutralVariant(pick(30, 80));
  // Copies the finished primary, so it must come after primary is assigned.
  s.surfaceTint = s.primary;
  s.surfaceContainer = neutral(pick(94, 12));
  s.inverseSurface = neutral(pick(20, 90)), s.onInverseSurface = neutral(pick(95, 20));
  s.outline = neutralVariant(pick(50, 60)), s.outlineVariant = neutralVariant(pick(80, 30));
  s.shadow = RVColor::black();
  s.scrim = RVColor::black();
  return s;
}

RVThemeData defaultThemeData(RVBrightness brightness) {
  const bool light = brightness == RVBrightness::light;
  RVThemeData d;
  d.colorScheme = defaultColorScheme(brightness);
  // Refers to the scheme inside d, which has to be filled before the lines below read from it.
  const RVColorScheme& s = d.colorScheme;
  // In dark mode the primary colour is the surface, not the scheme's primary.
  d.primaryColor = light ? s.primary : s.surface;
  d.primaryColorDark = RVColor::rgb(light ? 0x4F378B : 0x000000);
  d.primaryColorLight = RVColor::rgb(light ? 0xEADDFF : 0x9E9E9E);
  // Eight digits with the alpha in front: 0x66 is 102 of 255, or 40 %, and 0x40 is 25 %. The
  // disabled colours below are about 38 % opaque.
  d.highlightColor = light ? RVColor(0x66BCBCBC) : RVColor(0x40CCCCCC);
  d.disabledColor = light ? RVColor(0x61000000) : RVColor(0x62FFFFFF);
  d.scaffoldBackgroundColor = s.surface;
  d.canvasColor = s.surface;
  d.cardColor = s.surface;
  d.dividerColor = s.outlineVariant;
  d.textTheme = typeScale(s.onSurface);
  // This text lies on primaryColor, which is the surface in dark mode, so its colour switches to
  // onSurface along with it.
  d.primaryTextTheme = typeScale(light ? s.onPrimary : s.onSurface);
  d.iconTheme = RVIconThemeData{s.onSurface, 24.0};
  // The colour is left open and only the size is fixed; BaseTheme::from fills in the colour and
  // keeps the size.
  d.appBarTheme.iconTheme = RVIconThemeData{std::nullopt, 24.0};
  d.appBarTheme.actionsIconTheme = RVIconThemeData{std::nullopt, 24.0};
  return d;
}

}  // namespace pkg_themes
