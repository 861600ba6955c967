#pragma once

// A page's boxes as the page list gives them (readPageInfo's pages).

#include <optional>

namespace rur_eridu {

// Corners as the file gives them (lower-left, upper-right), in PDF points,
// not turned by the rotation. Only finite numbers get here.
struct PageBox {
  double llx = 0;
  double lly = 0;
  double urx = 0;
  double ury = 0;

  double width() const { return urx - llx; }
  double height() const { return ury - lly; }
  bool operator==(const PageBox&) const = default;
};

struct PageInfo {
  // Inherited from the page tree where ISO 32000 says so (media, crop,
  // rotation); an absent or malformed box is nullopt.
  std::optional<PageBox> media;
  std::optional<PageBox> crop;
  std::optional<PageBox> bleed;
  std::optional<PageBox> trim;
  double userUnit = 1.0;
  // /Rotate as the file gives it, cut to its whole number.
  int rotateRaw = 0;
  // 0, 90, 180 or 270: truncated to a multiple of 90 like the rasteriser (135 is 90).
  int rotate = 0;
};

}  // namespace rur_eridu
