#include "page_images/page_region.h"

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

// Past 2^62 pixels no size means anything; the cut keeps the cast defined.
std::int64_t pixels(double points) {
  const double value = std::trunc(points * kPixelsPerPoint);
  if (!(value < 4.6e18)) return std::int64_t{1} << 62;
  return static_cast<std::int64_t>(value);
}

// The part of `box` on `media`; nothing when they do not overlap.
Rect within(const Rect& box, const Rect& media) {
  const double x0 = std::fmax(box.x, media.x), y0 = std::fmax(box.y, media.y);
  const double x1 = std::fmin(box.x + box.width, media.x + media.width);
  const double y1 = std::fmin(box.y + box.height, media.y + media.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

bool hasArea(const Rect& r) { return r.width * r.height != 0; }

}  // namespace

PageRegion pageRegionOf(const rur_eridu::PageInfo& page) {
  const Rect media = rectOf(page.media);
  // The rasteriser draws the crop box cut to the media box (the media box
  // when that leaves nothing), so the region is measured from it.
  Rect crop = page.crop && hasArea(media) ? within(rectOf(page.crop), media) : rectOf(page.crop);
  if (!hasArea(crop)) crop = media;
  Rect trim = hasArea(media) ? within(rectOf(page.trim), media) : rectOf(page.trim);
  if (!hasArea(trim)) trim = media;
  crop = turnedClockwise(crop, page.rotate);
  trim = turnedClockwise(trim, page.rotate);
  PageRegion region;
  region.left = pixels(std::fabs(crop.x - trim.x));
  region.top = pixels(std::fabs((crop.y + crop.height) - (trim.y + trim.height)));
  region.width = pixels(trim.width);
  region.height = pixels(trim.height);
  region.fullWidth = pixels(crop.width);
  region.fullHeight = pixels(crop.height);
  return region;
}

}  // namespace ardentis
