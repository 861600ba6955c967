#pragma once

#include <string>

#include "pkg_core/pdf_rect.h"
#include "pkg_core/units.h"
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
  pkg_core::PdfRect pageRect = pkg_core::Units::kA4;
  PrintMargins margins;
  ItemSpacing spacing;
};

}  // namespace ardentis
