/*
 * Converts millimetres to PDF points in constant expressions (25.4 mm gives about 72) and derives
 * the A4 box.
 */
#pragma once

#include "pkg_core/pdf_rect.h"

namespace pkg_core {

struct Units {
  static constexpr double kPointsPerMm = 2.834645669291339;  // 72 / 25.4
  static constexpr double mm2pt(double mm) { return mm * kPointsPerMm; }
  // A4 portrait, 210 by 297 mm.
  static constexpr PdfRect kA4{0, 0, 210 * kPointsPerMm, 297 * kPointsPerMm};
};

}  // namespace pkg_core
