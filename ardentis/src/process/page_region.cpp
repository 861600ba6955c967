#include "process/page_region.h"

#include <cmath>

namespace ardentis {
namespace {

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

Rect rectOf(const std::optional<rur_eridu::PageBox>& box) {
  if (!box) return {};
  // Corners may come in any order; the size must not turn negative.
  return {std::fmin(box->llx, box->urx), std::fmin(box->lly, box->ury), std::fabs(box->width()),
          std::fabs(box->height())};
}

// /Rotate turns the displayed page clockwise; in y-up coordinates a clockwise
// quarter turn maps (x, y) to (y, -x).
Rect turnedClockwise(const Rect& r, int degrees) {
  switch (degrees) {
    case 90:
      return {r.y, -(r.x + r.width), r.height, r.width};
    case 180:
      return {-(r.x + r.width), -(r.y + r.height), r.width, r.height};
    case 270:
      return {-(r.y + r.height), r.x, r.height, r.width};
    default:
      return r;
  }
}

int pixels(double points) { return static_cast<int>(std::trunc(points * kPixelsPerPoint)); }

}  // namespace

PageRegion pageRegionOf(const rur_eridu::PageInfo& page) {
  Rect media = rectOf(page.media);
  Rect trim = rectOf(page.trim);
  if (trim.width * trim.height == 0) trim = media;
  media = turnedClockwise(media, page.rotate);
  trim = turnedClockwise(trim, page.rotate);
  PageRegion region;
  region.left = pixels(std::fabs(media.x - trim.x));
  region.top = pixels(std::fabs((media.y + media.height) - (trim.y + trim.height)));
  region.width = pixels(trim.width);
  region.height = pixels(trim.height);
  region.fullWidth = pixels(media.width);
  region.fullHeight = pixels(media.height);
  return region;
}

}  // namespace ardentis
