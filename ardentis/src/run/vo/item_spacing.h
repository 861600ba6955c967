#pragma once

namespace ardentis {

// Gaps between columns (horizontal) and rows (vertical) of page images, in points.
struct ItemSpacing {
  double horizontal = 0;
  double vertical = 0;
};

}  // namespace ardentis
