// CIE XYZ colour value, scaled so that the white point has Y = 100.
#pragma once

namespace pkg_colors {

struct XYZ {
  double x = 0;
  double y = 0;
  double z = 0;
  int alpha = 255;
};

}  // namespace pkg_colors
