/*
 * Converts colours between RGB and HSL, orders and prints HSL values, and shifts lightness.
 * Darkening and lightening share one path: RGB to HSL, move and clamp the lightness, then back to
 * RGB. HSL2RGB first brings its inputs to fractions of 0..1, so out-of-range hues wrap and other
 * values are clamped.
 */
#include "pkg_colors/hsl.h"

#include <algorithm>
#include <cmath>

#include "pkg_core/number_text.h"

namespace pkg_colors {
namespace {

// Reals in total order: -0.0 before 0.0, NaN after every number and equal to itself.
int compareReals(double a, double b) {
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  if (a < b) return -1;
  if (a > b) return 1;
  if (a == 0 && std::signbit(a) != std::signbit(b)) return std::signbit(a) ? -1 : 1;
  return 0;
}

// Fraction of `max`; a hue is only reduced to one turn, other values are clamped first.
double bound01(double n, double max) {
  if (max != 360) n = std::clamp(n, 0.0, max);
  // Without this, fmod would turn a full value into 0, so a saturation of 100 would come out grey.
  // A hue of -90 passes on and wraps to 270 / 360 = 0.75.
  if (std::fabs(n - max) < 0.000001) return 1;
  double rest = std::fmod(n, max);
  if (rest < 0) rest += max;
  return rest / max;
}

// One channel as a function of hue: it rises from p to q, stays at q, falls back and rests at p.
// With p = 0, q = 1 and t = 1/12 the result is 0.5.
double hue2rgb(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 1.0 / 2) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

RGB moveLightness(const RGB& rgb, double delta) {
  const HSL hsl = RGB2HSL(rgb);
  return HSL2RGB(HSL(hsl.hue(), hsl.saturation(), std::clamp(hsl.lightness() + delta, 0.0, 1.0)));
}

}  // namespace

std::string HSL::toValues() const {
  return pkg_core::doubleToString(hue_) + ", " + pkg_core::doubleToString(saturation_) + ", " +
         pkg_core::doubleToString(lightness_);
}

std::string HSL::toString() const { return "HSL(" + toValues() + ")"; }

int HSL::compareTo(const HSL& other) const {
  if (int c = compareReals(hue_, other.hue_)) return c;
  if (int c = compareReals(saturation_, other.saturation_)) return c;
  if (int c = compareReals(lightness_, other.lightness_)) return c;
  return alpha_ == other.alpha_ ? 0 : (alpha_ < other.alpha_ ? -1 : 1);
}

HSL RGB2HSL(const RGB& rgb) {
  const double r = rgb.red() / 255.0, g = rgb.green() / 255.0, b = rgb.blue() / 255.0;
  const double max = std::max({r, g, b}), min = std::min({r, g, b});
  const double lightness = (max + min) / 2;
  // Greys leave here, because d would be 0 and is a divisor below.
  if (max == min) return HSL(0, 0, lightness);
  const double d = max - min;
  const double saturation = lightness > 0.5 ? d / (2 - max - min) : d / (max + min);
  double hue;
  if (max == r) {
    // Adding 6 keeps the hue from going negative: RGB(255, 0, 255) gives -1 + 6 = 5, hence 300
    // degrees.
    hue = (g - b) / d + (g < b ? 6 : 0);
  } else if (max == g) {
    hue = (b - r) / d + 2;
  } else {
    hue = (r - g) / d + 4;
  }
  return HSL(hue / 6 * 360, saturation, lightness);
}

RGB HSL2RGB(const HSL& hsl) {
  const double h = bound01(hsl.hue(), 360);
  const double s = bound01(hsl.saturation() * 100, 100);
  const double l = bound01(hsl.lightness() * 100, 100);
  double r, g, b;
  if (s == 0) {
    r = g = b = l;
  } else {
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    r = hue2rgb(p, q, h + 1.0 / 3);
    g = hue2rgb(p, q, h);
    b = hue2rgb(p, q, h - 1.0 / 3);
  }
  return RGB(std::round(r * 255), std::round(g * 255), std::round(b * 255));
}

// Pure red darkened by 51 goes from lightness 0.5 to 0.3 and becomes RGB(153, 0, 0).
RGB darken(const RGB& rgb, int amount) { return moveLightness(rgb, -amount / 255.0); }
RGB lighten(const RGB& rgb, int amount) { return moveLightness(rgb, amount / 255.0); }

}  // namespace pkg_colors
