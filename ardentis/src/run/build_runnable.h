#pragma once

// The imposition job of one run, in passes:
//   1. group   the sorted input files by the size of their first page;
//   2. plan, per output document (a group, or a file with "Output per file"):
//      recognise  its format from the first existing file's first page,
//      place      every page (repeated with "Duplicate per page") in a cell;
//   3. write, per planned document: make sheets of rows x columns cells with
//      cut marks, streamed into the output file while the next images are
//      prepared. Progress counts the sheets of the whole run plus one step
//      per document for finishing its file, so it only goes forward.
// A stop flag is looked at between input files while they are read and
// planned, between documents and between sheets; a stopped document leaves no
// file under its name.

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pkg_core/pdf_rect.h"
#include "pkg_core/runnable.h"
#include "run/output_names.h"
#include "run/page_image_cache.h"
#include "run/page_image_map.h"
#include "run/page_info_cache.h"
#include "run/run_reporter.h"
#include "run/sheet_geometry.h"
#include "run/vo/print_properties.h"
#include "rur_eridu/page_info.h"
#include "texts/korvo_vantor_text.h"

namespace tp_pdf {
class Widget;
class ImageProvider;
}  // namespace tp_pdf

namespace ardentis {

// One page image in its cell: what the placement pass decides and the
// sheets pass draws. Position from the sheet's top-left corner, in points.
struct PlacedCell {
  std::string file;
  int page = 0;       // counted from 0
  std::string image;  // "" when the page has no image: the cell stays empty
  Cell cell;
  double x = 0;
  double y = 0;
  double pageWidth = 0;  // the page rectangle, unturned
  double pageHeight = 0;
  int rotate = 0;
};

// The quarter turn (in degrees counterclockwise: 0, 90 or -90) that makes a
// page image's displayed shape match its cell; the content then sits as on
// an unrotated page of the format.
int extraTurnOf(const SheetFormat& format, int rotate);

class BuildRunnable : public pkg_core::Runnable {
 public:
  // Creates the output folder with its parents when it does not exist.
  // threads: for preparing page images, 0 for one per core.
  BuildRunnable(std::vector<std::string> files, PageImageMap pages, PrintProperties properties,
                RunReporter reporter, std::shared_ptr<const KorvoVantorText> text, int threads = 0);
  ~BuildRunnable() override;

  // Returns when every output file is written, or early once the flag is
  // set (a line then says which outputs are complete); throws the failure
  // that ends the run (its message names the file and page it came from).
  void run() override;
  void stopWhen(std::shared_ptr<const std::atomic<bool>> flag) {
    stopWhen([flag = std::move(flag)] { return flag && flag->load(); });
  }
  // The stop as a question, asked between files and pages, and inside a
  // file's read between its objects and pages (the run's thread asks it).
  void stopWhen(rur_eridu::ReadStop asked) { stop_ = std::move(asked); }
  // The versions the page images were made from: a file read as another
  // version is left out, so no page of it gets the image of another.
  void expect(std::map<std::string, FileIdentity> versions) { infos_.expect(std::move(versions)); }
  // Pages without an image (file, page from 0) already named with their
  // reason in this run's log: no second line for them.
  void pagesNamed(std::set<std::pair<std::string, int>> pages) { pagesNamed_ = std::move(pages); }
  bool stopped() const { return stop_ && stop_(); }
  // After run(): every planned document was dealt with, so a stop that
  // landed after the last one cut nothing short.
  bool complete() const { return complete_; }

  const std::vector<std::string>& writtenFiles() const { return written_; }
  int sheetCount() const { return sheets_; }
  int parseCount() const { return infos_.parseCount(); }

 private:
  struct Group {
    std::string key;
    std::vector<std::string> files;
  };
  // One output document as planned: what is written where, in how many sheets.
  struct OutputDocument {
    const SheetFormat* format = nullptr;
    std::string output;
    // Why it is not under the name first wanted, said when it is written.
    std::string renamed;
    std::vector<PlacedCell> cells;
    int sheets = 0;
  };
  struct Progress {
    int done = 0;
    int total = 0;
  };

  std::vector<Group> getFilesByPageSize();
  // Adds the document of `files` when it has anything to write.
  void plan(const std::vector<std::string>& files, std::vector<OutputDocument>& documents);
  // False when the stop cut the document short.
  bool write(const OutputDocument& document, Progress& progress);

  const SheetFormat* recognise(const std::vector<std::string>& files);
  std::vector<PlacedCell> place(const std::vector<std::string>& files, const SheetFormat& format);
  // Answers the number of sheets written; throws pkg_core::FileOutputError
  // when the file cannot be written.
  int makeSheets(const std::vector<PlacedCell>& cells, const SheetFormat& format,
                 const std::string& output, Progress& progress);

  std::unique_ptr<tp_pdf::Widget> imageWidget(std::shared_ptr<tp_pdf::ImageProvider> image,
                                              const SheetFormat& format, const PlacedCell& cell);
  std::vector<std::unique_ptr<tp_pdf::Widget>> putPageInfo(
      const std::vector<PlacedCell>& firstColumn) const;
  // The reason a file is left out, for its warning line; "" when it is usable.
  std::string leftOutReason(const PageInfoCache::Lookup& lookup) const;
  void reportRepaired(const std::string& file, const rur_eridu::PageInfoResult& info);

  std::vector<std::string> files_;
  PageImageMap pages_;
  PrintProperties properties_;
  RunReporter reporter_;
  std::shared_ptr<const KorvoVantorText> text_;
  PageInfoCache infos_;
  PageImageCache images_;
  OutputNames names_;
  std::set<std::string> repairedReported_;
  std::set<std::pair<std::string, int>> pagesNamed_;
  std::vector<std::string> written_;
  int sheets_ = 0;
  bool complete_ = false;
  // The output folder went during the run: said once, nothing more is tried.
  bool folderGone_ = false;
  rur_eridu::ReadStop stop_;
};

}  // namespace ardentis
