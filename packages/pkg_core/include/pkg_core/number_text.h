// The one text form of floating values used across the system: the shortest
// decimal that reads back to the same value.
//
//   1.0 -> "1.0"      0.1 -> "0.1"     595.2755905511812 -> "595.2755905511812"
//   1e21 -> "1e+21"   1.5e-7 -> "1.5e-7"   0.000001 -> "0.000001"
//   -0.0 -> "-0.0"    NaN -> "NaN"     +/-inf -> "Infinity" / "-Infinity"
//
// Values from 1e-6 up to below 1e21 in magnitude are written in positional form,
// whole numbers with ".0"; others in exponent form without ".0" ("1e+21").
#pragma once

#include <string>

namespace pkg_core {

std::string doubleToString(double x);
void appendDouble(std::string& out, double x);

}  // namespace pkg_core
