/*
 * Turns page boxes into a page rectangle in points, matches its size in millimetres against a
 * table of sheet formats, and works out margins, gaps and the scaled cell of a page image. The
 * format found decides both the layout and whether a cell is turned. cellOf computes its scale
 * from the margins and gaps that applyLayout stores in the properties, so applyLayout comes first
 * where an image is to be fitted.
 */
#include "run/sheet_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pkg_core/units.h"

namespace ardentis {
namespace {

using pkg_core::Units;

// The figures are the width range, the height range, rows, columns and turned. The last row is the
// fallback that findFormat returns by position, so new formats go above it.
constexpr std::array<SheetFormat, 9> kFormats = {{
    {"A4", 209, 211, 296, 298, 1, 1, false},
    {"Twee_derde_A5_Liggend", 209, 211, 99, 101, 3, 1, false},
    {"Strook", 209, 211, 48, 50, 6, 1, false},
    {"A5", 147, 149, 209, 211, 2, 1, true},
    {"Strook_klein", 138, 140, 48, 50, 6, 1, false},
    {"Twee_derde_A5", 99, 101, 209, 211, 3, 1, true},
    {"50x70", 48, 50, 68, 70, 6, 3, true},
    {"70x50", 68, 70, 48, 50, 6, 3, false},
    {"Onbekend_formaat", 0, 0, 0, 0, 1, 1, false},
}};

}  // namespace

bool hasArea(const pkg_core::PdfRect& rect) {
  // Corner order does not matter here: the area counts as long as neither side is zero.
  return (rect.urx - rect.llx) * (rect.ury - rect.lly) != 0;
}

pkg_core::PdfRect ordered(const rur_eridu::PageBox& box) {
  return pkg_core::PdfRect{std::min(box.llx, box.urx), std::min(box.lly, box.ury),
                           std::max(box.llx, box.urx), std::max(box.lly, box.ury)};
}

pkg_core::PdfRect withinMedia(const std::optional<rur_eridu::PageBox>& box,
                              const std::optional<rur_eridu::PageBox>& media) {
  if (!box) return pkg_core::PdfRect{0, 0, 0, 0};
  pkg_core::PdfRect rect = ordered(*box);
  if (!media) return rect;
  const pkg_core::PdfRect m = ordered(*media);
  // A media box without area cannot bound anything, so the box stays uncut.
  if (!hasArea(m)) return rect;
  // Takes the inner one of each pair of edges: a box from 10 to 700 on media from 0 to 595 becomes
  // 10 to 595.
  rect = {std::max(rect.llx, m.llx), std::max(rect.lly, m.lly), std::min(rect.urx, m.urx),
          std::min(rect.ury, m.ury)};
  // Boxes that do not overlap leave nothing.
  if (rect.urx <= rect.llx || rect.ury <= rect.lly) return pkg_core::PdfRect{0, 0, 0, 0};
  return rect;
}

pkg_core::PdfRect pageRectOf(const rur_eridu::PageInfo& page) {
  const pkg_core::PdfRect trim = withinMedia(page.trim, page.media);
  if (hasArea(trim)) return trim;
  if (page.media) {
    const pkg_core::PdfRect media = ordered(*page.media);
    if (hasArea(media)) return media;
  }
  return pkg_core::PdfRect{0, 0, 0, 0};
}

int truncatedMm(double points) {
  // A size stated in whole millimetres must not drop below them by rounding
  // in the point conversion.
  return static_cast<int>(std::trunc(std::fabs(points) / Units::kPointsPerMm + 1e-7));
}

const SheetFormat& findFormat(int widthMm, int heightMm) {
  // Stops before the fallback row. 210 by 297 finds A4; 297 by 210 fits no row and gets the
  // fallback.
  for (std::size_t i = 0; i + 1 < kFormats.size(); ++i) {
    const SheetFormat& f = kFormats[i];
    if (widthMm >= f.minWidth && widthMm <= f.maxWidth && heightMm >= f.minHeight &&
        heightMm <= f.maxHeight) {
      return f;
    }
  }
  return kFormats.back();
}

const SheetFormat& formatOfRect(const pkg_core::PdfRect& rect) {
  return findFormat(truncatedMm(rect.urx - rect.llx), truncatedMm(rect.ury - rect.lly));
}

void applyLayout(PrintProperties& properties, const SheetFormat& format) {
  properties.keepOriginalSize = false;
  // Margins are listed left, right, top, bottom. These values stay for a row count that no branch
  // below names.
  PrintMargins m{Units::mm2pt(5), Units::mm2pt(5), Units::mm2pt(5), Units::mm2pt(5)};
  ItemSpacing g{0, Units::mm2pt(5)};
  if (format.rows == 1) {
    m = {Units::mm2pt(5), Units::mm2pt(5), Units::mm2pt(7.5), 0};
    g = {0, 0};
  } else if (format.rows == 2) {
    m = {Units::mm2pt(5), Units::mm2pt(5), Units::mm2pt(5), 0};
    g = {0, Units::mm2pt(5)};
  } else if (format.rows == 3) {
    m = {Units::mm2pt(6), Units::mm2pt(5), Units::mm2pt(5), Units::mm2pt(5)};
    g = {0, Units::mm2pt(2)};
  } else if (format.rows == 6 && format.columns == 1) {
    m = {Units::mm2pt(5), Units::mm2pt(5), Units::mm2pt(2), Units::mm2pt(2.5)};
    g = {0, Units::mm2pt(2)};
  } else if (format.rows == 6 && format.columns > 1) {
    m = {Units::mm2pt(1), 0, 0, 0};
    g = {0, 0};
  }
  properties.margins = m;
  properties.spacing = g;
}

Cell cellOf(double pageWidth, double pageHeight, const SheetFormat& format,
            const PrintProperties& properties) {
  const double w = std::fabs(pageWidth);
  const double h = std::fabs(pageHeight);
  const double iw = format.turned ? h : w;
  const double ih = format.turned ? w : h;
  double scale = 1;
  // A page without width or height would divide by zero below, so it keeps scale 1.
  if (!properties.keepOriginalSize && iw > 0 && ih > 0) {
    const PrintMargins& m = properties.margins;
    const ItemSpacing& g = properties.spacing;
    const int c = format.columns;
    const int r = format.rows;
    const double sx = (Units::kA4.width() - (m.left + m.right) - g.horizontal * (c - 1)) / (iw * c);
    const double sy = (Units::kA4.height() - (m.top + m.bottom) - g.vertical * (r - 1)) / (ih * r);
    // The smaller scale makes the whole grid fit both ways. An A5 page of 148 by 210 mm is turned
    // to 210 by 148 with two rows: 200/210 is about 0.952, 287/296 about 0.970, so 0.952 is taken.
    scale = std::min(sx, sy);
  }
  return Cell{iw * scale, ih * scale, scale};
}

std::string formatDiagnosticLine(const std::string& fileName, const SheetFormat& format) {
  return fileName + ", " + std::to_string(format.columns) + "x" + std::to_string(format.rows) +
         ", " + (format.turned ? "true" : "false") + ", " + format.name;
}

}  // namespace ardentis
