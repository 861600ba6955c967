// Sheets built the way the imposition run builds them: a FullPage holding a
// Stack of positioned page images and cut-mark lines. The expected content
// streams in data/ were derived from the layout rules independently.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "test_support.h"
#include "tp_pdf/widgets.h"

namespace tp_pdf {
namespace {

constexpr double kMm = 2.834645669291339;
constexpr double kSheetWidth = 210 * kMm;
constexpr double kSheetHeight = 297 * kMm;
constexpr double kLineWidth = 0.5669291338582678;
constexpr double kMarkGap = 5.669291338582678;

struct Cell {
  double x, y, width, height;  // top-down, as the run places them
};

std::string golden(const std::string& name) {
  // A file that cannot be opened gives an empty string, so the comparison with a real content
  // stream fails rather than being skipped.
  std::ifstream in(std::string(ARDENTIS_SOURCE_DIR) + "/packages/tp_pdf/tests/data/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::unique_ptr<Widget> line(double left, double top, double length) {
  // Length is captured by value because the painter runs after line() has returned. The render
  // checks look for the mark at height top itself, so the path's y of 100 must land on the top
  // edge of the positioned box.
  auto paint = [length](PdfGraphics& canvas, PdfPoint) {
    // Colour and width come before the path: state operators are not allowed
    // inside a path object.
    canvas.setStrokeColor(PdfColor::black());
    canvas.setLineWidth(kLineWidth);
    canvas.moveTo(0, 100);
    canvas.lineTo(length, 100);
    canvas.strokePath();
  };
  return std::make_unique<Positioned>(left, top, std::make_unique<CustomPaint>(paint));
}

// Cells of a layout: columns filled top to bottom.
std::vector<Cell> cells(double trimW, double trimH, int rows, int cols, bool turned, double left,
                        double right, double top, double bottom, double hGap, double vGap,
                        int count) {
  // Width and height a trimmed page takes up on the sheet, swapped when it is turned.
  const double iw = turned ? trimH : trimW;
  const double ih = turned ? trimW : trimH;
  const double sx = (kSheetWidth - (left + right) - hGap * (cols - 1)) / (iw * cols);
  const double sy = (kSheetHeight - (top + bottom) - vGap * (rows - 1)) / (ih * rows);
  // The smaller scale fits both ways. For the turned A5 sheet, in mm, sx = (210 - 10) / 210 =
  // 0.952 and sy = (297 - 5 - 5) / 296 = 0.970, so 0.952 is used and each cell is 200 x 140.95.
  const double s = std::min(sx, sy);
  const double cw = turned ? trimH * s : trimW * s;
  const double ch = turned ? trimW * s : trimH * s;
  std::vector<Cell> out;
  double x = left, y = top;
  int remaining = rows;
  for (int i = 0; i < count; ++i) {
    out.push_back({x, y, cw, ch});
    // Counts down the rows left in this column. With 6 rows and 3 columns, cells 0 to 5 fill the
    // first column and cell 6 starts the second. A single column never wraps, so y simply goes on
    // down.
    if (remaining == 1 && cols > 1) {
      x += cw + hGap;
      y = top;
      remaining = rows;
    } else {
      y += ch + vGap;
      --remaining;
    }
  }
  return out;
}

void addSheet(Document& document, const std::vector<Cell>& sheetCells, bool turned,
              std::shared_ptr<MemoryImage> image) {
  const PdfPageFormat format = PdfPageFormat::a4().copyWith(kSheetWidth, kSheetHeight);
  // Captures copies, so the builder does not depend on the caller's cell list staying alive.
  auto build = [sheetCells, turned, image](const Context&) -> std::unique_ptr<Widget> {
    std::vector<std::unique_ptr<Widget>> children;
    for (const Cell& c : sheetCells) {
      if (turned) {
        const double w = c.height;  // the unturned image: trim width x s
        const double h = c.width;
        auto img = std::make_unique<Image>(image, BoxFit::fitWidth, Alignment::center(), w, h);
        auto moved = Transform::translate(-w, -h, std::move(img));
        auto turnedImage =
            Transform::rotate(1.5707963267948966, std::move(moved), Alignment(-1, -1));
        // Placing the box at c.y - h puts its bottom-left corner, the pivot of the turn, on the
        // cell's top-left corner. Moved by (-w, -h), the image lies left of and below the pivot;
        // the quarter turn then swings it to the right, so it covers h = c.width across and w =
        // c.height down, exactly the cell. Changing the shift, pivot or position alone would move
        // it off the cell.
        children.push_back(std::make_unique<Positioned>(c.x, c.y - h, std::move(turnedImage)));
      } else {
        children.push_back(std::make_unique<Positioned>(
            c.x, c.y,
            std::make_unique<Image>(image, BoxFit::fitWidth, Alignment::center(), c.width,
                                    c.height)));
      }
    }
    std::vector<Cell> boxes;
    for (const Cell& c : sheetCells) {
      // Marks are needed once per row, so only the first column counts. Comparing doubles exactly
      // works here because x is not recalculated within a column.
      if (c.x == sheetCells.front().x) boxes.push_back(c);
    }
    // Four passes: left marks at the top edges, left at the bottom edges, then the same two on the
    // right. The marks come after all images, so they are painted over them, and their order is
    // fixed by the expected content streams.
    for (int k = 0; k < 4; ++k) {
      for (const Cell& b : boxes) {
        const double edge = (k == 0 || k == 2) ? b.y : b.y + b.height;
        if (k < 2) {
          // With a left margin of 1 mm the length is 1 - 2 = -1 mm, and the line runs outwards
          // from the page edge.
          children.push_back(line(0, edge, b.x - kMarkGap));
        } else {
          const double start = b.x + b.width + kMarkGap;
          children.push_back(line(start, edge, kSheetWidth - start));
        }
      }
    }
    return std::make_unique<FullPage>(
        true, std::make_unique<Stack>(std::move(children), Alignment(-1, 1), StackFit::loose,
                                      Overflow::visible));
  };
  document.addPage(
      std::make_unique<Page>(PageTheme{format, PageOrientation::natural, false}, build));
}

// A light page image with a dark square in its top-left corner.
std::shared_ptr<MemoryImage> pageImage(int w, int h) {
  Bytes rgba;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The render checks take below 100 as the dark square and above 150 as the rest, so both
      // grey values must stay clear of those limits.
      std::uint8_t v = (x < w / 4 && y < h / 4) ? 40 : 210;
      rgba.insert(rgba.end(), {v, v, v, 255});
    }
  }
  return std::make_shared<MemoryImage>(testing::encodeRgbaPng(w, h, rgba));
}

// A rendered page, one byte per pixel, rows from the top. Lookups take points measured from the
// top-left, like Cell.
struct Gray {
  int width = 0, height = 0;
  double scale = 0;  // pixels per point
  Bytes pixels;
  int at(double xPt, double yTopPt) const {
    int x = static_cast<int>(xPt * scale), y = static_cast<int>(yTopPt * scale);
    // Outside the page the answer is -1, which cannot be mistaken for a grey value.
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    return pixels[static_cast<std::size_t>(y) * width + x];
  }
  // Darkest pixel within one point of a horizontal line at yTopPt.
  int darkestNear(double xPt, double yTopPt) const {
    int best = 255;
    for (double d = -1; d <= 1; d += 0.25) {
      int v = at(xPt, yTopPt + d);
      if (v >= 0) best = std::min(best, v);
    }
    return best;
  }
};

Gray render(const std::string& name, const Bytes& pdf) {
  auto path = testing::writeTemp(name + ".pdf", pdf);
  auto prefix = testing::tempDir() / name;
  // Without anti-aliasing a mark comes out as pure 0 instead of a blended grey, which the checks
  // for exactly 0 rely on.
  auto r = testing::run("pdftoppm -gray -r 144 -aa no -aaVector no -singlefile '" + path.string() +
                        "' '" + prefix.string() + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  std::ifstream in(prefix.string() + ".pgm", std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Gray g;
  in >> magic >> g.width >> g.height >> maxValue;
  // Skips the single whitespace byte between the header and the pixels; otherwise every pixel
  // would be shifted by one.
  in.get();
  g.pixels.resize(static_cast<std::size_t>(g.width) * g.height);
  in.read(reinterpret_cast<char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
  // 144 dots per inch over 72 points per inch; it must change together with the -r option above.
  g.scale = 2.0;
  return g;
}

std::string contentOf(const Bytes& pdf) {
  // Content stream: object 4 (page 3, then its content stream, then images).
  return testing::text(testing::inflate(testing::streamData(pdf, 4)));
}

TEST(SheetTest, A4SheetWithOneImage) {
  Document document;
  auto image = pageImage(60, 85);
  auto sheet = cells(210 * kMm, 297 * kMm, 1, 1, false, 5 * kMm, 5 * kMm, 7.5 * kMm, 0, 0, 0, 1);
  addSheet(document, sheet, false, image);
  Bytes pdf = document.save();
  EXPECT_EQ(contentOf(pdf), golden("sheet_a4.content"));
  auto check = testing::qpdfCheck("sheet_a4.pdf", pdf);
  EXPECT_EQ(check.status, 0) << check.output;

  Gray g = render("sheet_a4", pdf);
  const Cell& c = sheet[0];
  // The left mark runs from 0 to 5 - 2 = 3 mm, about 8.5 points, so x = 4 falls on it.
  for (double edge : {c.y, c.y + c.height}) {
    EXPECT_EQ(g.darkestNear(4, edge), 0) << edge;                // left mark
    EXPECT_EQ(g.darkestNear(kSheetWidth - 4, edge), 0) << edge;  // right mark
    EXPECT_EQ(g.at(4, edge + 4), 255);                           // margin stays white
    EXPECT_EQ(g.at(c.x - kMarkGap + 2, edge), 255);              // the 2 mm gap
  }
  EXPECT_EQ(g.at(4, c.y + c.height / 2), 255);  // no mark mid-cell
  EXPECT_LT(g.at(c.x + 5, c.y + 5), 100);       // the image's dark corner, top-left
  EXPECT_GT(g.at(c.x + c.width - 5, c.y + c.height - 5), 150);
}

TEST(SheetTest, TurnedA5SheetWithTwoImages) {
  Document document;
  auto image = pageImage(74, 105);
  auto sheet = cells(148 * kMm, 210 * kMm, 2, 1, true, 5 * kMm, 5 * kMm, 5 * kMm, 0, 0, 5 * kMm, 2);
  addSheet(document, sheet, true, image);
  Bytes pdf = document.save();
  EXPECT_EQ(contentOf(pdf), golden("sheet_a5.content"));
  EXPECT_EQ(testing::text(pdf).find("/I7"), std::string::npos);  // one image object, one mask
  auto check = testing::qpdfCheck("sheet_a5.pdf", pdf);
  EXPECT_EQ(check.status, 0) << check.output;

  Gray g = render("sheet_a5", pdf);
  for (const Cell& c : sheet) {
    for (double edge : {c.y, c.y + c.height}) {
      EXPECT_EQ(g.darkestNear(4, edge), 0) << edge;
      EXPECT_EQ(g.darkestNear(kSheetWidth - 4, edge), 0) << edge;
    }
    // Turned a quarter turn counterclockwise: the page's top-left corner
    // lies at the cell's bottom-left.
    EXPECT_LT(g.at(c.x + 5, c.y + c.height - 5), 100);
    EXPECT_GT(g.at(c.x + 5, c.y + 5), 150);
    EXPECT_GT(g.at(c.x + c.width - 5, c.y + c.height - 5), 150);
  }
}

TEST(SheetTest, FiftyBySeventySheetWithEighteenImages) {
  Document document;
  auto image = pageImage(50, 70);
  // In mm, sy = 297 / (6 * 50) = 0.99 is the smaller scale, so cells are 69.3 x 49.5 and six rows
  // fill the 297 exactly.
  auto sheet = cells(50 * kMm, 70 * kMm, 6, 3, true, 1 * kMm, 0, 0, 0, 0, 0, 18);
  addSheet(document, sheet, true, image);
  Bytes pdf = document.save();
  EXPECT_EQ(contentOf(pdf), golden("sheet_50x70.content"));
  auto check = testing::qpdfCheck("sheet_50x70.pdf", pdf);
  EXPECT_EQ(check.status, 0) << check.output;

  Gray g = render("sheet_50x70", pdf);
  const Cell& first = sheet.front();
  const double start = first.x + first.width + kMarkGap;
  for (int row = 0; row < 5; ++row) {  // the sixth row ends at the page edge
    const Cell& c = sheet[row];
    // The right-hand marks cross columns two and three along the row edges.
    for (double x : {start + 10, start + first.width, kSheetWidth - 4}) {
      // The image has no pixel darker than 40, so a 0 here can only come from a mark painted over
      // it.
      EXPECT_EQ(g.darkestNear(x, c.y + c.height), 0) << row << " " << x;
    }
    EXPECT_GT(g.at(start + 10, c.y + c.height / 2 + 10), 150);
  }
  // The last cell, at the bottom of the third column, shows that all three columns were filled.
  EXPECT_LT(g.at(sheet[17].x + 5, sheet[17].y + sheet[17].height - 5), 100);
}

}  // namespace
}  // namespace tp_pdf
