// HSL colour value and the conversions between RGB and HSL.
#pragma once

#include <string>

#include "pkg_colors/rgb.h"

namespace pkg_colors {

class HSL {
 public:
  constexpr HSL(double hue, double saturation, double lightness, int alpha = 255)
      : alpha_(alpha), hue_(hue), saturation_(saturation), lightness_(lightness) {}

  int alpha() const { return alpha_; }
  double hue() const { return hue_; }  // degrees
  double saturation() const { return saturation_; }
  double lightness() const { return lightness_; }

  std::string toValues() const;  // "0.0, 0.0, 1.0"
  std::string toString() const;  // "HSL(0.0, 0.0, 1.0)"
  // By hue, saturation, lightness (total order of reals), then alpha.
  int compareTo(const HSL& other) const;

 private:
  int alpha_;
  double hue_;
  double saturation_;
  double lightness_;
};

// Alpha of both results is 255.
HSL RGB2HSL(const RGB& rgb);
RGB HSL2RGB(const HSL& hsl);

// Lightness lowered or raised by amount / 255 (clamped to 0..1); alpha of the result is 255.
RGB darken(const RGB& rgb, int amount);
RGB lighten(const RGB& rgb, int amount);

}  // namespace pkg_colors
