/*
 * Turns a line cap into its printed name and a checked number back into a line cap.
 */
#include "pkg_pdflib_enums/line_cap.h"

#include <stdexcept>

namespace pkg_pdflib_enums {

std::string toString(LineCap cap) {
  switch (cap) {
    case LineCap::butt:
      return "LineCap.butt";
    case LineCap::round:
      return "LineCap.round";
    case LineCap::projecting:
      return "LineCap.projecting";
  }
  return "LineCap.butt";
}

LineCap lineCapAt(long long index) {
  if (index < 0 || index > 2) {
    throw std::out_of_range("RangeError (index): Invalid value: Not in inclusive range 0..2: " +
                            std::to_string(index));
  }
  // The range check above makes the cast valid: 2 gives projecting, while 3 or -1 has already
  // thrown.
  return static_cast<LineCap>(index);
}

}  // namespace pkg_pdflib_enums
