/*
 * Gives a line join its printed name and maps a range-checked number to a line join.
 */
#include "pkg_pdflib_enums/line_join.h"

#include <stdexcept>

namespace pkg_pdflib_enums {

std::string toString(LineJoin join) {
  switch (join) {
    case LineJoin::miter:
      return "LineJoin.miter";
    case LineJoin::round:
      return "LineJoin.round";
    case LineJoin::bevel:
      return "LineJoin.bevel";
  }
  return "LineJoin.miter";
}

LineJoin lineJoinAt(long long index) {
  if (index < 0 || index > 2) {
    throw std::out_of_range("RangeError (index): Invalid value: Not in inclusive range 0..2: " +
                            std::to_string(index));
  }
  // Relies on the enumerators' order: 1 gives round, and reordering them would change what each
  // number means.
  return static_cast<LineJoin>(index);
}

}  // namespace pkg_pdflib_enums
