#pragma once

#include <string>

namespace rur_eridu {

// The one colour a colour space stands for: CMYK in percent, or RGB channels
// as the colour space gives them, each with an alpha of 0-255.
struct XColor {
  enum class Model { cmyk, rgb };

  static XColor cmyk(double cyan, double magenta, double yellow, double black, int alpha = 255) {
    return {Model::cmyk, {cyan, magenta, yellow, black}, alpha};
  }
  static XColor rgb(double red, double green, double blue, int alpha = 255) {
    return {Model::rgb, {red, green, blue, 0}, alpha};
  }
  static XColor black() { return cmyk(0, 0, 0, 100); }

  // "CMYK(0.0, 100.0, 0.0, 0.0, 255)" or "RGB(100.0, 0.0, 0.0, 255)".
  std::string toString() const;
  bool operator==(const XColor&) const = default;

  Model model = Model::cmyk;
  double values[4] = {0, 0, 0, 0};
  int alpha = 255;
};

}  // namespace rur_eridu
