#pragma once

#include <string>

namespace pkg_pdflib_enums {

// The PDF line cap numbers are the indices.
enum class LineCap { butt, round, projecting };

// "LineCap.butt"
std::string toString(LineCap cap);
// Throws std::out_of_range for an index outside 0-2.
LineCap lineCapAt(long long index);

}  // namespace pkg_pdflib_enums
