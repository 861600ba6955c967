#pragma once

#include <QString>
#include <span>

namespace pkg_core_ui {

// A file type that a dropped item can offer as content without a file
// address (a file promised by another application).
struct RVDropFileType {
  const char* name;  // "PDF document"
  const char* uti;   // uniform type identifier, "com.adobe.pdf"
  const char* mime;  // "application/pdf"
};

// The 54 known types in lookup order: the first one an item offers wins.
std::span<const RVDropFileType> rvDropFileTypes();

}  // namespace pkg_core_ui
