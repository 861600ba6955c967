#pragma once

#include <string>

#include "pkg_core/pdf_rect.h"
#include "run/vo/item_spacing.h"
#include "run/vo/print_margins.h"

namespace ardentis {

// The print settings of one run; the layout fields are rewritten for every
// output document before its first image is placed.
struct PrintProperties {
  PrintProperties(std::string outputDirectory, bool duplicatePerPage, bool outputPerFile)
      : outputDirectory(std::move(outputDirectory)),
        duplicatePerPage(duplicatePerPage),
        outputPerFile(outputPerFile) {}

  std::string outputDirectory;
  bool duplicatePerPage;
  bool outputPerFile;
  bool keepOriginalSize = true;
  // A4 portrait, 210 by 297 mm.
  pkg_core::PdfRect pageRect{0, 0, 595.2755905511812, 841.8897637795277};
  PrintMargins margins;
  ItemSpacing spacing;
};

}  // namespace ardentis
