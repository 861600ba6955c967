#pragma once

#include <optional>
#include <string>

#include "pkg_core/pdf_rect.h"
#include "run/vo/print_properties.h"
#include "rur_eridu/page_info.h"

namespace ardentis {

// One row of the format table: sizes in whole millimetres, bounds included.
struct SheetFormat {
  const char* name;
  int minWidth;
  int maxWidth;
  int minHeight;
  int maxHeight;
  int rows;
  int columns;
  bool turned;
};

// The page rectangle: the trim box within the media box when that has an
// area, else the media box when it has one, else all zero. Corners come out
// ordered; /Rotate does not turn it.
pkg_core::PdfRect pageRectOf(const rur_eridu::PageInfo& page);

// A box cut to the media box (corners ordered); all zero when absent or
// when nothing of it lies on the media box. Without a media box, the box.
pkg_core::PdfRect withinMedia(const std::optional<rur_eridu::PageBox>& box,
                              const std::optional<rur_eridu::PageBox>& media);

bool hasArea(const pkg_core::PdfRect& rect);

// A length in points as whole millimetres, truncated toward zero.
int truncatedMm(double points);

// The first row whose ranges hold the size; the unknown format otherwise.
const SheetFormat& findFormat(int widthMm, int heightMm);
const SheetFormat& formatOfRect(const pkg_core::PdfRect& rect);

// Clears keepOriginalSize and sets margins and gaps for the format's rows and columns.
void applyLayout(PrintProperties& properties, const SheetFormat& format);

// An image's cell on the sheet: the page's size scaled by `scale`, width and
// height swapped when the format turns pages.
struct Cell {
  double width = 0;
  double height = 0;
  double scale = 1;
};

// The cell of a page whose (unturned) size is pageWidth by pageHeight points.
Cell cellOf(double pageWidth, double pageHeight, const SheetFormat& format,
            const PrintProperties& properties);

// "menu.pdf, 1x2, true, A5": the line the run prints when it recognises a format.
std::string formatDiagnosticLine(const std::string& fileName, const SheetFormat& format);

}  // namespace ardentis
