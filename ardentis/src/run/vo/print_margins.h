#pragma once

namespace ardentis {

// Distance from each sheet edge that the block of page images keeps, in points.
struct PrintMargins {
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
};

}  // namespace ardentis
