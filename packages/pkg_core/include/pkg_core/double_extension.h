#pragma once

namespace pkg_core::DoubleExtension {

// x * 255 rounded half away from zero, low 8 bits (nothing is clamped:
// -0.1 gives 230, 1.5 gives 127). NaN and the infinities give 0.
int toInt8(double x);

// x rounded to `digits` decimal places, half away from zero. Non-finite values
// come back unchanged.
double toPrecisionV1(double x, int digits);
inline double toPrecision(double x, int digits = 6) { return toPrecisionV1(x, digits); }

// x has no fraction; false for NaN and the infinities.
bool isInteger(double x);

}  // namespace pkg_core::DoubleExtension
