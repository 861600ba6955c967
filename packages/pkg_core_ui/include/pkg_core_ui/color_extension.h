// The colour library's operations on Qt colours.
#pragma once

#include <QColor>
#include <QString>

#include "pkg_colors/rgb.h"

namespace pkg_core_ui {

namespace ColorExtension {

// Each component × 255, rounded, low 8 bits; alpha likewise.
pkg_colors::RGB toRGB(const QColor& color);
// Lightness moved by round(amount / 255 × 100) / 255 through HSL; the colour's alpha is kept.
QColor darken(const QColor& color, int amount);
QColor lighten(const QColor& color, int amount);
QColor monochrome(const QColor& color);
QColor mostContrastingBlackOrWhite(const QColor& color);
// The contrast ratio of two colours as text and background (1 to 21), from
// their relative luminance in sRGB; alpha is ignored.
double contrastRatio(const QColor& a, const QColor& b);
// The least contrast of text against its background, and of an outline,
// focus ring or icon against what lies next to it.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kGraphicContrast = 3.0;
// `color` on `background`: the colour itself when it reaches `ratio`;
// otherwise the shade of the same hue and saturation nearest to it in
// lightness that does (black or white when none does). `ink` is the share of
// the colour a drawing lays on its strongest pixels (a thin antialiased stroke
// lays less than all of it); the ratio is judged on those pixels.
QColor readableOn(const QColor& color, const QColor& background, double ratio = kTextContrast,
                  double ink = 1.0);
// An opaque colour derived from a hash of the text's UTF-16 code units; the same text always
// gives the same colour.
QColor fromText(const QString& text);

}  // namespace ColorExtension

namespace RgbExtension {

// sRGB colour with alpha (alpha & 0xFF) / 255 and each channel (channel & 0xFF) / 255.
QColor toColor(const pkg_colors::RGB& rgb);

}  // namespace RgbExtension

}  // namespace pkg_core_ui
