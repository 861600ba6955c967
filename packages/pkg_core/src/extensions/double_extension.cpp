#include "pkg_core/double_extension.h"

#include <cmath>

namespace pkg_core::DoubleExtension {

int toInt8(double x) {
  const double r = std::round(x * 255.0);
  if (!std::isfinite(r)) return 0;
  // fmod is exact, so this is the low 8 bits of the two's complement at any magnitude.
  double m = std::fmod(r, 256.0);
  if (m < 0) m += 256.0;
  return static_cast<int>(m);
}

double toPrecisionV1(double x, int digits) {
  if (!std::isfinite(x)) return x;
  const double factor = std::pow(10.0, digits);
  double r = std::round(x * factor);
  if (r == 0.0) r = 0.0;  // the rounded value is an integer: no negative zero
  return r / factor;
}

bool isInteger(double x) { return std::isfinite(x) && std::fmod(x, 1.0) == 0.0; }

}  // namespace pkg_core::DoubleExtension
