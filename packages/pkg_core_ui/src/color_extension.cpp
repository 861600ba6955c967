#include "pkg_core_ui/color_extension.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "pkg_colors/hsl.h"
#include "pkg_core/double_extension.h"

namespace pkg_core_ui {
namespace {

using pkg_core::DoubleExtension::toInt8;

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

QColor fromText(const QString& text) {
  std::uint64_t hash = 0;  // wraps like a 64-bit two's-complement integer
  for (const QChar unit : text) hash = hash * 31 + unit.unicode();
  const auto signedHash = static_cast<std::int64_t>(hash);
  const std::uint64_t magnitude =
      signedHash == std::numeric_limits<std::int64_t>::min()
          ? 0
          : static_cast<std::uint64_t>(signedHash < 0 ? -signedHash : signedHash);
  const std::uint64_t c = magnitude % 16777216;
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
