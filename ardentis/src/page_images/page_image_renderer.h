#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "page_images/page_image_failure.h"
#include "page_images/page_region.h"
#include "run/input_file.h"
#include "rur_eridu/page_info.h"

class QImage;
class QPdfDocument;

namespace ardentis {

// The longest name PageImageNames gives: with "_<page>.png" and the writer's
// temporary ".<image>.<host>.<pid>.<n>.part" around it, a file name still fits the
// file system's 255 bytes, whatever the input's name.
inline constexpr std::size_t kMaxPageImageName = 200;

// Hands out the page-image name of each input file of one batch (one open or
// drop): the file's name without its extension (cut to kMaxPageImageName
// bytes), and for a later input with a name already taken, that name with
// " (2)", " (3)", ... added.
class PageImageNames {
 public:
  std::string reserve(const std::string& inputPath);

 private:
  std::map<std::string, int> used_;
};

// What rendering one file gave.
struct PageImagesResult {
  // One entry per page in page order: the written image, or "" for a page
  // that has none.
  std::vector<std::string> images;
  // Why a page has no image: (page index from 0, reason).
  std::vector<std::pair<int, PageImageProblem>> failures;
  // Set when the work was cancelled before every page was tried.
  bool cancelled = false;
};

// Renders every page of a PDF file to a PNG page image cut to its trim box
// at 2 pixels per point. The file is read once and opened once; pages are
// rendered one after another (the rasteriser works one page at a time
// anyway) while other threads encode the pages already rendered. The images
// in flight stay within a memory budget; a page whose image would pass the
// writer's pixel limit gets no image.
class PageImageRenderer {
 public:
  // imageFolder: where the images go (created with its parents when absent).
  // encoders: 0 for one per core. memoryBudget: bytes of rendered pixels in
  // flight at once (one page is always allowed).
  explicit PageImageRenderer(std::string imageFolder, int encoders = 0,
                             std::size_t memoryBudget = std::size_t{512} << 20);

  // Throws PageImageFailure when the file cannot be read or opened as a
  // whole, or is no regular file (nothing is written then).
  // Stops between the steps of its read and between pages once *cancel is
  // set.
  // onPage, when set, is called on this thread with (pages rendered, pages
  // in all) after each page; what it throws leaves render() once the
  // encoders have stopped and the images written have been removed.
  // `madeFrom`, when given, receives the identity of the version read as
  // soon as it is read, also when it then fails.
  PageImagesResult render(const std::string& file, PageImageNames& names,
                          const std::atomic<bool>* cancel = nullptr,
                          const std::function<void(int, int)>& onPage = {},
                          std::optional<FileIdentity>* madeFrom = nullptr);
  // The images of render().
  std::vector<std::string> convertPdfToImages(const std::string& file, PageImageNames& names);

  // Where the failure text of a page goes ("Error processing page: ...").
  void setDebugOutput(std::function<void(const std::string&)> debug) { debug_ = std::move(debug); }
  // How the file is read, a step at a time; ::read when none. Tests hand in
  // a slow one.
  void setRead(ReadStep read) { read_ = std::move(read); }

  const std::string& imageFolder() const { return imageFolder_; }

 private:
  std::string imageFolder_;
  int encoders_;
  std::size_t memoryBudget_;
  std::function<void(const std::string&)> debug_;
  ReadStep read_;
};

// The steps of rendering, shared by this process and the page-image helpers
// so both give the same regions, pixels and bytes.

// A file read once as a regular file, with the reader's view of its pages.
struct PageImageSource {
  std::vector<std::uint8_t> bytes;
  rur_eridu::PageInfoResult info;
};
// Throws PageImageFailure when the file is no regular file, cannot be read,
// or the reader refuses it. `read`, when given, receives the identity of the
// version read before the reader looks at it. None when `steps.stop` said so
// during the read (run/stoppable_read.h).
std::optional<PageImageSource> readPageImageSource(const std::string& file,
                                                   std::optional<FileIdentity>* read = nullptr,
                                                   const ReadSteps& steps = {});
// Throws PageImageFailure when the reader's view says the file cannot be
// made (encrypted with a password, unreadable).
void checkPageInfo(const rur_eridu::PageInfoResult& info);

// The page's region, or PageImageFailure saying why it gets no image (no
// area, past the writer's pixel limit).
PageRegion checkedRegionOf(const rur_eridu::PageInfo& page);
// The same check of a region given as it is.
void checkRegionSize(const PageRegion& region);
// Renders the region on opaque white with annotations; null when the
// rasteriser gives no image.
QImage renderPageRegion(QPdfDocument& document, int index, const PageRegion& region);
// "<folder>/<name>_<index>.png"
std::string pageImagePath(const std::string& folder, const std::string& name, int index);
// Why the rasteriser could not open a document / count pages differently.
PageImageProblem rasteriserOpenFailure(int qpdfDocumentError);
PageImageProblem pageCountMismatch(std::size_t readerPages, int rasteriserPages);

}  // namespace ardentis
