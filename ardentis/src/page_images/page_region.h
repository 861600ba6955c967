#pragma once

#include <cstdint>

#include "rur_eridu/page_info.h"

namespace ardentis {

// The part of a page that becomes its page image, in pixels at 2 pixels per
// point, in the page's displayed orientation. Wide enough for any box a file
// may state, so a huge page is refused for its true size and never wraps.
struct PageRegion {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t fullWidth = 0;
  std::int64_t fullHeight = 0;

  bool isEmpty() const { return width <= 0 || height <= 0; }
  bool operator==(const PageRegion&) const = default;
};

inline constexpr double kPixelsPerPoint = 2.0;

// The trim box (cut to the media box; the media box when that leaves no
// area) measured inside the effective crop box (the crop box cut to the
// media box, else the media box), which is what the rasteriser draws; all
// boxes turned the way the rasteriser shows the page. fullWidth/fullHeight
// are the crop box's size.
PageRegion pageRegionOf(const rur_eridu::PageInfo& page);

}  // namespace ardentis
