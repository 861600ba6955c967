#include "page_images/page_region.h"

#include <gtest/gtest.h>

#include "page_images/page_image_renderer.h"

namespace ardentis {
namespace {

constexpr double kMm = 72.0 / 25.4;

TEST(PageRegion, BleedAndRotation) {
  struct Case {
    const char* what;
    rur_eridu::PageBox media;
    std::optional<rur_eridu::PageBox> trim;
    int rotate;
    PageRegion expected;
    std::optional<rur_eridu::PageBox> crop = std::nullopt;
  };
  const double b = 3 * kMm, w = 148 * kMm, h = 210 * kMm;
  const std::vector<Case> cases = {
      // 3 mm bleed: trunc(8.5039 * 2) = 17 pixels on each side.
      {"bleed",
       {0, 0, w + 2 * b, h + 2 * b},
       rur_eridu::PageBox{b, b, b + w, b + h},
       0,
       {17, 17, 839, 1190, 873, 1224}},
      {"trim is media",
       {0, 0, 300, 200},
       rur_eridu::PageBox{0, 0, 300, 200},
       0,
       {0, 0, 600, 400, 600, 400}},
      {"no trim box", {0, 0, 300, 200}, std::nullopt, 0, {0, 0, 600, 400, 600, 400}},
      // Asymmetric margins show which way the page turns: /Rotate turns it
      // clockwise, so the trim's left edge (x 40) becomes its top.
      {"asymmetric",
       {0, 0, 300, 200},
       rur_eridu::PageBox{40, 10, 240, 160},
       0,
       {80, 80, 400, 300, 600, 400}},
      {"rotate 90",
       {0, 0, 300, 200},
       rur_eridu::PageBox{40, 10, 240, 160},
       90,
       {20, 80, 300, 400, 400, 600}},
      {"rotate 180",
       {0, 0, 300, 200},
       rur_eridu::PageBox{40, 10, 240, 160},
       180,
       {120, 20, 400, 300, 600, 400}},
      {"rotate 270 (and -90)",
       {0, 0, 300, 200},
       rur_eridu::PageBox{40, 10, 240, 160},
       270,
       {80, 120, 300, 400, 400, 600}},
      {"reversed corners",
       {300, 200, 0, 0},
       rur_eridu::PageBox{240, 160, 40, 10},
       0,
       {80, 80, 400, 300, 600, 400}},
      {"no area", {0, 0, 0, 0}, std::nullopt, 0, {0, 0, 0, 0, 0, 0}},
      // The rasteriser draws the crop box: offsets and full size follow it,
      // not the media box (a 3 mm bleed cropped away leaves offset 0).
      {"crop box is the trim",
       {0, 0, w + 2 * b, h + 2 * b},
       rur_eridu::PageBox{b, b, b + w, b + h},
       0,
       {0, 0, 839, 1190, 839, 1190},
       rur_eridu::PageBox{b, b, b + w, b + h}},
      {"crop box between",
       {0, 0, 300, 200},
       rur_eridu::PageBox{40, 10, 240, 160},
       0,
       {60, 50, 400, 300, 560, 360},
       rur_eridu::PageBox{10, 5, 290, 185}},
      {"crop box turned with the page",
       {0, 0, 300, 200},
       rur_eridu::PageBox{40, 10, 240, 160},
       90,
       {10, 60, 300, 400, 360, 560},
       rur_eridu::PageBox{10, 5, 290, 185}},
      // A crop box past the media box is cut to it.
      {"crop past media",
       {0, 0, 300, 200},
       rur_eridu::PageBox{40, 10, 240, 160},
       0,
       {80, 80, 400, 300, 600, 400},
       rur_eridu::PageBox{-50, -50, 400, 300}},
      // A trim box reaching past the media box is cut to it too.
      {"trim past media",
       {0, 0, 300, 200},
       rur_eridu::PageBox{40, -20, 340, 160},
       0,
       {80, 80, 520, 320, 600, 400}},
  };
  for (const Case& c : cases) {
    rur_eridu::PageInfo page;
    page.media = c.media;
    page.trim = c.trim;
    page.crop = c.crop;
    page.rotate = c.rotate;
    EXPECT_EQ(pageRegionOf(page), c.expected) << c.what;
  }
  rur_eridu::PageInfo empty;
  EXPECT_TRUE(pageRegionOf(empty).isEmpty());
}

TEST(PageImageNames, FirstKeepsItsNameLaterOnesAreDistinct) {
  PageImageNames names;
  EXPECT_EQ(names.reserve("/a/Flyer A5.pdf"), "Flyer A5");
  EXPECT_EQ(names.reserve("/a/menu.final.pdf"), "menu.final");
  EXPECT_EQ(names.reserve("/b/Flyer A5.pdf"), "Flyer A5 (2)");
  EXPECT_EQ(names.reserve("/c/Flyer A5.PDF"), "Flyer A5 (3)");
  EXPECT_EQ(names.reserve("/d/Flyer A5 (2).pdf"), "Flyer A5 (2) (2)");
  EXPECT_EQ(names.reserve("C:\\docs\\menu"), "menu");
}

}  // namespace
}  // namespace ardentis
