/*
 * Turns optional theme choices into a complete feedback theme and picks the one to show. The
 * constructor fills gaps from fixed colours or from values resolved earlier: the sheet colour
 * gives the brightness, and brightness with the background gives the colour scheme.
 * chooseFeedbackTheme then selects between two finished themes by mode and platform brightness.
 */
#include "tp_feedback/feedback_theme_data.h"

#include <cmath>

namespace tp_feedback {
namespace {

// Undoes the sRGB gamma of one 0 to 255 channel, giving linear light from 0 to 1; near black a
// straight segment replaces the power curve.
double linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

pkg_themes::RVColorScheme defaultScheme(RVBrightness brightness, RVColor surface) {
  pkg_themes::RVColorScheme s;
  const bool dark = brightness == RVBrightness::dark;
  s.brightness = brightness;
  s.primary = RVColor(dark ? 0xFFBB86FC : 0xFF6200EE);
  s.onPrimary = RVColor(dark ? 0xFF000000 : 0xFFFFFFFF);
  s.secondary = RVColor(0xFF03DAC6);
  s.onSecondary = RVColor(0xFF000000);
  s.error = RVColor(dark ? 0xFFCF6679 : 0xFFB00020);
  s.onError = RVColor(dark ? 0xFF000000 : 0xFFFFFFFF);
  s.surface = surface;
  s.onSurface = RVColor(dark ? 0xFFFFFFFF : 0xFF000000);
  return s;
}

}  // namespace

RVBrightness FeedbackThemeData::estimateBrightness(RVColor color) {
  const double l =
      0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue());
  // Counts as light once l exceeds about 0.337. Grey 0xFF9E9E9E has l near 0.342, and 0.392
  // squared is about 0.154, so it is light.
  return (l + 0.05) * (l + 0.05) > 0.15 ? RVBrightness::light : RVBrightness::dark;
}

// Members initialise in declaration order, so feedbackSheetColor must be declared before
// brightness, and brightness and background before colorScheme.
FeedbackThemeData::FeedbackThemeData(const FeedbackThemeOptions& o)
    : background(o.background.value_or(RVColor(0xFF9E9E9E))),
      feedbackSheetColor(o.feedbackSheetColor.value_or(RVColor(0xFFFAFAFA))),
      bottomSheetDescriptionStyle(o.bottomSheetDescriptionStyle.value_or(FeedbackTextStyle{})),
      brightness(o.brightness.value_or(estimateBrightness(feedbackSheetColor))),
      dragHandleColor(o.dragHandleColor.value_or(
          RVColor(brightness == RVBrightness::dark ? 0x42000000 : 0x61FFFFFF))),
      colorScheme(o.colorScheme.value_or(defaultScheme(brightness, background))) {
  const bool dark = brightness == RVBrightness::dark;
  schemeBackground = RVColor(dark ? 0xFF121212 : 0xFFFFFFFF);
  schemeOnBackground = RVColor(dark ? 0xFFFFFFFF : 0xFF000000);
}

FeedbackThemeData FeedbackThemeData::dark() {
  FeedbackThemeOptions o;
  o.background = RVColor(0xFF616161);
  o.dragHandleColor = RVColor(0x61FFFFFF);
  o.feedbackSheetColor = RVColor(0xFF303030);
  o.bottomSheetDescriptionStyle = FeedbackTextStyle{RVColor::white()};
  o.brightness = RVBrightness::dark;
  return FeedbackThemeData(o);
}

std::shared_ptr<const FeedbackThemeData> chooseFeedbackTheme(
    pkg_dark_mode::ThemeMode choice, RVBrightness platformBrightness,
    const std::shared_ptr<const FeedbackThemeData>& light,
    const std::shared_ptr<const FeedbackThemeData>& dark) {
  const bool wantDark =
      choice == pkg_dark_mode::ThemeMode::dark ||
      (choice == pkg_dark_mode::ThemeMode::system && platformBrightness == RVBrightness::dark);
  // Without a dark theme the light one is returned, even if it is null.
  return wantDark && dark ? dark : light;
}

}  // namespace tp_feedback
