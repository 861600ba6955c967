#pragma once

#include "rur_eridu/page_info.h"

namespace ardentis {

// The part of a page that becomes its page image, in pixels at 2 pixels per
// point, in the page's displayed orientation.
struct PageRegion {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int fullWidth = 0;
  int fullHeight = 0;

  bool isEmpty() const { return width <= 0 || height <= 0; }
  bool operator==(const PageRegion&) const = default;
};

inline constexpr double kPixelsPerPoint = 2.0;

// The trim box (the media box when the trim box has no area) inside the
// media box, both turned the way the rasteriser shows the page.
PageRegion pageRegionOf(const rur_eridu::PageInfo& page);

}  // namespace ardentis
