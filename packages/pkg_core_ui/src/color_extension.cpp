/*
 * Converts between Qt colours and the colour library's RGB values and works out shades, contrast
 * and text-derived colours. The lightness operations go from QColor to RGB, let the library do the
 * arithmetic, and come back through a helper that masks each channel to 8 bits. The contrast
 * search works on Qt's floating-point components instead, and turns to the library only for its
 * black-or-white fallback. No state is kept between calls.
 */
#include "pkg_core_ui/color_extension.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "pkg_colors/hsl.h"
#include "pkg_core/double_extension.h"

namespace pkg_core_ui {
namespace {

using pkg_core::DoubleExtension::toInt8;

// Leaves the alpha out; withAlphaOf puts the source colour's own alpha back after the library has
// moved the lightness.
pkg_colors::RGB opaque(const QColor& c) {
  return pkg_colors::RGB(toInt8(c.redF()), toInt8(c.greenF()), toInt8(c.blueF()));
}

// The amount is a share of 255 turned into a percentage, which then moves the lightness by
// that many 255ths.
int percentOf(int amount) { return static_cast<int>(std::round(amount / 255.0 * 100)); }

QColor withAlphaOf(const QColor& source, const pkg_colors::RGB& rgb) {
  return QColor(rgb.red() & 0xFF, rgb.green() & 0xFF, rgb.blue() & 0xFF, toInt8(source.alphaF()));
}

}  // namespace

namespace ColorExtension {

pkg_colors::RGB toRGB(const QColor& color) {
  return pkg_colors::RGB(toInt8(color.redF()), toInt8(color.greenF()), toInt8(color.blueF()),
                         toInt8(color.alphaF()));
}

QColor darken(const QColor& color, int amount) {
  return withAlphaOf(color, pkg_colors::darken(opaque(color), percentOf(amount)));
}

QColor lighten(const QColor& color, int amount) {
  return withAlphaOf(color, pkg_colors::lighten(opaque(color), percentOf(amount)));
}

QColor monochrome(const QColor& color) { return RgbExtension::toColor(toRGB(color).monochrome()); }

QColor mostContrastingBlackOrWhite(const QColor& color) {
  return RgbExtension::toColor(toRGB(color).mostContrastingBlackOrWhite());
}

double contrastRatio(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto linear = [](double v) {
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double la = luminance(a);
  const double lb = luminance(b);
  // Taking the larger luminance on top makes the argument order irrelevant; white and black give
  // 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& color, const QColor& background, double ratio, double ink) {
  const auto reaches = [&](const QColor& shade) {
    // Black on white with ink 0.5 is judged as mid grey 0.5, whose contrast is about 3.98, so it
    // misses 4.5 although solid black reaches 21.
    const auto laid = [ink](double s, double b) { return b + (s - b) * ink; };
    const QColor drawn = QColor::fromRgbF(laid(shade.redF(), background.redF()),
                                          laid(shade.greenF(), background.greenF()),
                                          laid(shade.blueF(), background.blueF()));
    return contrastRatio(drawn, background) >= ratio;
  };
  if (reaches(color)) return color;
  const QColor hsl = color.toHsl();
  // A grey has hue -1 here, which fromHslF accepts, so greys stay grey.
  const double hue = hsl.hslHueF();
  const double saturation = hsl.hslSaturationF();
  const double lightness = hsl.lightnessF();
  // Steps of one 255th of lightness, outwards from the colour's own.
  for (int step = 1; step <= 255; ++step) {
    // At equal distance the darker shade is tried first and wins.
    for (const int sign : {-1, 1}) {
      const double l = lightness + sign * step / 255.0;
      // Past one end of the range the search goes on in the other direction alone.
      if (l < 0 || l > 1) continue;
      QColor shade = QColor::fromHslF(hue, saturation, l, color.alphaF()).toRgb();
      if (reaches(shade)) return shade;
    }
  }
  return mostContrastingBlackOrWhite(background);
}

QColor fromText(const QString& text) {
  std::uint64_t hash = 0;  // wraps like a 64-bit two's-complement integer
  for (const QChar unit : text) hash = hash * 31 + unit.unicode();
  const auto signedHash = static_cast<std::int64_t>(hash);
  // The smallest 64-bit value has no positive counterpart, so negating it would overflow; 0 stands
  // in, with the same remainder below because 2^63 is a multiple of 2^24.
  const std::uint64_t magnitude =
      signedHash == std::numeric_limits<std::int64_t>::min()
          ? 0
          : static_cast<std::uint64_t>(signedHash < 0 ? -signedHash : signedHash);
  const std::uint64_t c = magnitude % 16777216;
  // The low byte becomes green and the middle one blue: "ab" hashes to 97 * 31 + 98 = 3105, giving
  // red 0, green 33, blue 12.
  return QColor(static_cast<int>((c >> 16) & 0xFF), static_cast<int>(c & 0xFF),
                static_cast<int>((c >> 8) & 0xFF));
}

}  // namespace ColorExtension

namespace RgbExtension {

QColor toColor(const pkg_colors::RGB& rgb) {
  return QColor(rgb.red() & 0xFF, rgb.green() & 0xFF, rgb.blue() & 0xFF, rgb.alpha() & 0xFF);
}

}  // namespace RgbExtension

}  // namespace pkg_core_ui
