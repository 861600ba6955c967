#pragma once

// The record of the files taken by the last open or drop: each file's path in
// the order taken, its page images in page order, and what they were made
// from (the file's identity when rendering began); beside them the files left
// out and why. The form fills it file by file, the form parameters hold it,
// and at Start the run checks every file against it (worker/page_images_again.h):
// a file that changed since has its page images made again, and the run reads
// only the version its images show. Plain values; copied whole into a run.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "page_images/page_image_batch.h"
#include "pkg_core/error_severity.h"
#include "run/input_file.h"
#include "run/page_image_map.h"
#include "texts/korvo_vantor_text.h"
#include "texts/left_out_reason.h"

namespace ardentis {

class TakenFiles {
 public:
  TakenFiles() = default;
  // A record as a run receives it.
  TakenFiles(std::vector<std::string> files, PageImageMap pages,
             std::map<std::string, FileIdentity> madeFrom)
      : files_(std::move(files)), pages_(std::move(pages)), madeFrom_(std::move(madeFrom)) {}

  // What became of a taken file since its page images were made.
  enum class Since {
    unchanged,
    changed,   // another version: its images are made again
    notThere,  // gone, no longer a regular file, or not to be looked up: the run leaves it out
    unknown,   // no record of what its images were made from
  };

  // One file back from makePageImages, rendered from `madeFrom`: taken, or
  // left out when its images cannot stand for it (answered then).
  std::optional<LeftOutReason> take(const PageImagesOfFile& made,
                                    std::optional<FileIdentity> madeFrom);
  void leaveOut(LeftOutFile file) { leftOut_.push_back(std::move(file)); }

  const std::vector<std::string>& files() const { return files_; }
  const PageImageMap& pages() const { return pages_; }
  const std::vector<LeftOutFile>& leftOut() const { return leftOut_; }
  const std::map<std::string, FileIdentity>& madeFrom() const { return madeFrom_; }
  // Every page image listed.
  std::vector<std::string> images() const;

  // Set as they are given, with nothing known of what the images were made
  // from: a file whose images change loses its record of it.
  void setFiles(std::vector<std::string> files) { files_ = std::move(files); }
  void setPages(PageImageMap pages);
  void setLeftOut(std::vector<LeftOutFile> leftOut) { leftOut_ = std::move(leftOut); }

  Since since(const std::string& file) const;

  // A file's page images made again from `madeFrom`: it keeps its place
  // with the new images, or leaves the files for the left-out ones (why is
  // answered). Answers the reason when it is left out.
  std::optional<LeftOutReason> takeAgain(const PageImagesOfFile& made, FileIdentity madeFrom);

 private:
  std::vector<std::string> files_;
  PageImageMap pages_;
  std::map<std::string, FileIdentity> madeFrom_;
  std::vector<LeftOutFile> leftOut_;
};

// Why the page images of `made` cannot stand for its file (none at all, or the
// file failed); none when the file is taken.
std::optional<LeftOutReason> refusalOf(const PageImagesOfFile& made);

// The lines of a file's pages without an image, in page order, worded by `texts`.
std::vector<std::pair<std::string, pkg_core::ErrorSeverity>> pageLinesOf(
    const PageImagesOfFile& made, const KorvoVantorText& texts);

}  // namespace ardentis
