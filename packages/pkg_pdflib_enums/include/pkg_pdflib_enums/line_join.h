#pragma once

#include <string>

namespace pkg_pdflib_enums {

// The PDF line join numbers are the indices.
enum class LineJoin { miter, round, bevel };

// "LineJoin.miter"
std::string toString(LineJoin join);
// Throws std::out_of_range for an index outside 0-2.
LineJoin lineJoinAt(long long index);

}  // namespace pkg_pdflib_enums
