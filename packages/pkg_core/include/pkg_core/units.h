#pragma once

namespace pkg_core {

struct Units {
  static constexpr double kPointsPerMm = 2.834645669291339;  // 72 / 25.4
  static constexpr double mm2pt(double mm) { return mm * kPointsPerMm; }
};

}  // namespace pkg_core
