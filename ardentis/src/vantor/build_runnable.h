#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pkg_core/pdf_rect.h"
#include "rur_eridu/page_info.h"
#include "vantor/page_info_cache.h"
#include "vantor/sheet_geometry.h"
#include "vantor/vo/print_properties.h"

namespace tp_pdf {
class Widget;
class MemoryImage;
}  // namespace tp_pdf

namespace ardentis {

// How the job reports: run-log texts, breadcrumbs and progress over the
// run's port, warning and error entries, and the diagnostic lines that go to
// standard output only.
struct RunReporter {
  std::function<void(const std::string&)> log;
  std::function<void(const std::string&)> breadCrumb;
  std::function<void(int current, int total)> progress;
  std::function<void(const std::string&)> warning;
  std::function<void(const std::string&)> error;
  std::function<void(const std::string&)> diagnostic;
};

// The imposition job of one run: groups the input files by the size of their
// first page and writes one imposed A4 document per group (or per file).
class BuildRunnable {
 public:
  // Creates the output folder with its parents when it does not exist.
  BuildRunnable(std::vector<std::string> files,
                std::map<std::string, std::vector<std::string>> pages, PrintProperties properties,
                RunReporter reporter, bool dutch);
  ~BuildRunnable();

  void run();

  const std::vector<std::string>& writtenFiles() const { return written_; }
  int sheetCount() const { return sheets_; }
  int parseCount() const { return cache_.parseCount(); }

 private:
  struct Group {
    std::string key;
    std::vector<std::string> files;
  };
  // An image's cell on its sheet, from the sheet's top-left corner.
  struct CellBox {
    double left, top, width, height;
  };
  struct Placed {
    std::unique_ptr<tp_pdf::Widget> widget;  // null for a page without an image
    CellBox cell;
  };

  std::vector<Group> getFilesByPageSize();
  void doProcessFiles(const std::vector<std::string>& files);
  void doProcessPerFile(const std::vector<std::string>& files);
  std::vector<std::unique_ptr<tp_pdf::Widget>> putPageInfo(const std::vector<CellBox>& boxes) const;

  pkg_core::PdfRect getPageRect(const rur_eridu::PageInfo& page) const;
  const SheetFormat& getFormat(const rur_eridu::PageInfo& page) const;

  std::string outputPathFor(const std::string& firstFile);
  std::unique_ptr<tp_pdf::Widget> imageWidget(std::shared_ptr<tp_pdf::MemoryImage> image,
                                              const SheetFormat& format, const Cell& cell,
                                              const rur_eridu::PageInfo& page, double x, double y,
                                              double pageWidth, double pageHeight);
  std::string leftOutReason(const rur_eridu::PageInfoResult* info) const;

  std::vector<std::string> files_;
  std::map<std::string, std::vector<std::string>> pages_;
  PrintProperties properties_;
  RunReporter reporter_;
  bool dutch_;
  PageInfoCache cache_;
  std::set<std::string> written_set_;
  std::vector<std::string> written_;
  int sheets_ = 0;
};

// The output file of a document: the first file's name without its extension
// and "_vantor.pdf", in the folder.
std::string outputFileFor(const std::string& folder, const std::string& firstFile);

}  // namespace ardentis
