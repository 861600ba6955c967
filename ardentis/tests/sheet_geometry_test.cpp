/*
 * Checks the path from a PDF page's boxes to its place on the sheet. A page built from millimetres
 * goes through pageRectOf to a rectangle and through formatOfRect to a table entry. applyLayout
 * then writes that entry's margins and gaps into a PrintProperties, from which cellOf works out
 * scale and cell size. applyLayout has to run before cellOf, because fresh properties keep the
 * original size.
 */
#include "run/sheet_geometry.h"

#include <gtest/gtest.h>

namespace ardentis {
namespace {

// Points per millimetre: an inch is 72 points or 25.4 mm, so 210 mm is about 595.28 points.
constexpr double kMm = 72.0 / 25.4;

rur_eridu::PageInfo pageMm(double w, double h) {
  rur_eridu::PageInfo page;
  page.media = rur_eridu::PageBox{0, 0, w * kMm, h * kMm};
  page.trim = page.media;
  return page;
}

TEST(SheetGeometry, FormatTableRows) {
  struct Row {
    double w, h;
    const char* name;
    int rows, columns;
    bool turned;
  };
  // The A4 rows fix the tolerance on width: 209.0 and 211.99 match, 208.9 and 212.0 do not.
  // Orientation counts too: 297 x 210 is not taken as A4, while 50 x 70 and 70 x 50 are separate
  // entries with the same grid, and only the first is turned.
  const std::vector<Row> rows = {
      {210, 297, "A4", 1, 1, false},
      {209.0, 296.0, "A4", 1, 1, false},
      {211.99, 298.99, "A4", 1, 1, false},
      {208.9, 297, "Onbekend_formaat", 1, 1, false},
      {212.0, 297, "Onbekend_formaat", 1, 1, false},
      {210, 99, "Twee_derde_A5_Liggend", 3, 1, false},
      {210, 50, "Strook", 6, 1, false},
      {148, 210, "A5", 2, 1, true},
      {140, 50, "Strook_klein", 6, 1, false},
      {99, 210, "Twee_derde_A5", 3, 1, true},
      {50, 70, "50x70", 6, 3, true},
      {70, 50, "70x50", 6, 3, false},
      {297, 210, "Onbekend_formaat", 1, 1, false},
      {210, 148, "Onbekend_formaat", 1, 1, false},
      {100, 100, "Onbekend_formaat", 1, 1, false},
  };
  for (const Row& r : rows) {
    const SheetFormat& f = formatOfRect(pageRectOf(pageMm(r.w, r.h)));
    EXPECT_STREQ(f.name, r.name) << r.w << "x" << r.h;
    EXPECT_EQ(f.rows, r.rows) << r.name;
    EXPECT_EQ(f.columns, r.columns) << r.name;
    EXPECT_EQ(f.turned, r.turned) << r.name;
  }
}

TEST(SheetGeometry, PageRectFallsBackToMediaThenZero) {
  rur_eridu::PageInfo page = pageMm(148, 210);
  // Left and right are both 10, so the width is zero and the media box decides.
  page.trim = rur_eridu::PageBox{10, 10, 10, 300};  // no area
  EXPECT_STREQ(formatOfRect(pageRectOf(page)).name, "A5");
  page.trim.reset();
  EXPECT_STREQ(formatOfRect(pageRectOf(page)).name, "A5");
  page.media = rur_eridu::PageBox{0, 0, 0, 0};
  EXPECT_FALSE(hasArea(pageRectOf(page)));
  EXPECT_TRUE(pageRectOf(page).isEmpty());

  // A trim box reaching past the media box is cut to it first: an A5 page
  // whose trim box runs 10 mm past the media box's right edge stays "A5".
  rur_eridu::PageInfo past = pageMm(148, 210);
  past.trim = rur_eridu::PageBox{0, 0, 158 * kMm, 210 * kMm};
  EXPECT_STREQ(formatOfRect(pageRectOf(past)).name, "A5");
  EXPECT_NEAR(pageRectOf(past).urx, 148 * kMm, 1e-9);

  // Reversed corners give the same size; /Rotate does not swap.
  rur_eridu::PageInfo reversed;
  reversed.media = rur_eridu::PageBox{148 * kMm, 210 * kMm, 0, 0};
  reversed.rotate = 90;
  EXPECT_STREQ(formatOfRect(pageRectOf(reversed)).name, "A5");
}

TEST(SheetGeometry, MarginsAndGapsPerLayout) {
  struct Case {
    const char* format;
    double w, h;
    double left, right, top, bottom, horizontal, vertical;
  };
  const std::vector<Case> cases = {
      {"A4", 210, 297, 5, 5, 7.5, 0, 0, 0},         {"A5", 148, 210, 5, 5, 5, 0, 0, 5},
      {"Twee_derde_A5", 99, 210, 6, 5, 5, 5, 0, 2}, {"Strook", 210, 50, 5, 5, 2, 2.5, 0, 2},
      {"50x70", 50, 70, 1, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Fresh properties for each case, since applyLayout clears keepOriginalSize and overwrites
    // margins and spacing.
    PrintProperties p("/out", false, false);
    EXPECT_TRUE(p.keepOriginalSize);
    const SheetFormat& f = formatOfRect(pageRectOf(pageMm(c.w, c.h)));
    ASSERT_STREQ(f.name, c.format);
    applyLayout(p, f);
    EXPECT_FALSE(p.keepOriginalSize);
    EXPECT_NEAR(p.margins.left, c.left * kMm, 1e-9) << c.format;
    EXPECT_NEAR(p.margins.right, c.right * kMm, 1e-9) << c.format;
    EXPECT_NEAR(p.margins.top, c.top * kMm, 1e-9) << c.format;
    EXPECT_NEAR(p.margins.bottom, c.bottom * kMm, 1e-9) << c.format;
    EXPECT_NEAR(p.spacing.horizontal, c.horizontal * kMm, 1e-9) << c.format;
    EXPECT_NEAR(p.spacing.vertical, c.vertical * kMm, 1e-9) << c.format;
  }
}

TEST(SheetGeometry, CellsOfTheNominalSizes) {
  struct Case {
    double w, h;
    double scale, cellW, cellH;  // cell in mm
  };
  // The smaller of the width and height scales wins on a 210 x 297 sheet. A4: (210 - 5 - 5) / 210
  // = 0.952381. Strook, six rows: (297 - 2 - 2.5 - 5 * 2) / 6 = 47.083 high, and / 50 = 0.941667.
  // A turned format swaps its sides first, so A5 gives a cell 200 wide. Small pages are enlarged:
  // 100 x 100 doubles.
  const std::vector<Case> cases = {
      {210, 297, 0.952381, 200, 282.857},   {210, 99, 0.947619, 199, 93.814},
      {210, 50, 0.941667, 197.750, 47.083}, {148, 210, 0.952381, 200, 140.952},
      {140, 50, 0.941667, 131.833, 47.083}, {99, 210, 0.947619, 199, 93.814},
      {50, 70, 0.990000, 69.3, 49.5},       {70, 50, 0.990000, 69.3, 49.5},
      {297, 210, 0.673401, 200, 141.414},   {100, 100, 2.0, 200, 200},
  };
  for (const Case& c : cases) {
    const rur_eridu::PageInfo page = pageMm(c.w, c.h);
    const SheetFormat& f = formatOfRect(pageRectOf(page));
    PrintProperties p("/out", false, false);
    applyLayout(p, f);
    const Cell cell = cellOf(c.w * kMm, c.h * kMm, f, p);
    // Half a unit in the last decimal written in the table; the cell sizes below follow the same
    // rule with three decimals.
    EXPECT_NEAR(cell.scale, c.scale, 5e-7) << f.name;
    EXPECT_NEAR(cell.width / kMm, c.cellW, 5e-4) << f.name;
    EXPECT_NEAR(cell.height / kMm, c.cellH, 5e-4) << f.name;
  }
}

TEST(SheetGeometry, KeepOriginalSizeAndDiagnosticLine) {
  PrintProperties p("/out", false, false);
  const SheetFormat& a5 = findFormat(148, 210);
  // Without applyLayout keepOriginalSize is still true, so the scale stays 1 whatever the page
  // size.
  EXPECT_EQ(cellOf(100, 200, a5, p).scale, 1);
  // Columns come before rows here: A5 has 2 rows and 1 column, hence 1x2, followed by the turned
  // flag.
  EXPECT_EQ(formatDiagnosticLine("menu.pdf", a5), "menu.pdf, 1x2, true, A5");
  EXPECT_EQ(formatDiagnosticLine("x.pdf", findFormat(50, 70)), "x.pdf, 3x6, true, 50x70");
}

}  // namespace
}  // namespace ardentis
