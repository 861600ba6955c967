#pragma once

// The record of the files taken by the last open or drop: each file's path in
// the order taken, its page images in page order, and what they were made
// from (the identity of the descriptor their bytes were read from; a file
// whose identity is not known has no images in the record); beside them the
// files left out and why. An open or drop fills it file by file
// (intake/intake.h), the form parameters hold it, and at Start the run checks
// every file against it (worker/page_images_again.h): a file that changed
// since has its page images made again, and the run reads only the version
// its images show. A file whose images could not be made again stays taken
// without images, with the reason for the version it was looked at, so every
// later Start looks at it again; so does a file left out at the drop for any
// reason a new version can change (not there, unreadable, not a whole PDF
// yet, a password, a folder where the file is to be), with the version
// refused when it was read: made again once it changed. Plain values; copied
// whole into a run.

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

// A file's page images made again at Start: the answer (with what they were
// made from), and the version the record held before (none: not known).
struct RemadeFile {
  PageImagesOfFile made;
  std::optional<FileIdentity> before;
};

class TakenFiles {
 public:
  TakenFiles() = default;
  // A record as a run receives it (ImpositionRequest).
  TakenFiles(std::vector<std::string> files, PageImageMap pages,
             std::map<std::string, FileIdentity> madeFrom,
             std::map<std::string, LeftOutReason> withoutImages = {})
      : files_(std::move(files)),
        pages_(std::move(pages)),
        madeFrom_(std::move(madeFrom)),
        withoutImages_(std::move(withoutImages)) {}

  // What became of a taken file since its page images were made.
  enum class Since {
    unchanged,
    changed,   // another version, or none known: its images are made again
    notThere,  // gone, no longer a regular file, or not to be looked up: the run leaves it out
  };

  // One file back from makePageImages: taken with its images and what they
  // were made from, or left out when they cannot stand for it (answered then).
  std::optional<LeftOutReason> take(const PageImagesOfFile& made);
  // A file left out before any image was made. One whose path another
  // version can take (looksAgain) stays as a taken file without images
  // (unless the record holds it with images already).
  void leaveOut(LeftOutFile file);

  const std::vector<std::string>& files() const { return files_; }
  const PageImageMap& pages() const { return pages_; }
  const std::vector<LeftOutFile>& leftOut() const { return leftOut_; }
  const std::map<std::string, FileIdentity>& madeFrom() const { return madeFrom_; }
  // Taken files whose images could not be made again from the version in
  // madeFrom, and why.
  const std::map<std::string, LeftOutReason>& withoutImages() const { return withoutImages_; }
  // The taken files that have page images, in the order taken: what a run imposes.
  std::vector<std::string> withImages() const;
  // Every page image listed.
  std::vector<std::string> images() const;

  Since since(const std::string& file) const;

  // A file's page images made again: it keeps its place with the new images
  // and what they were made from, or without any when they cannot stand for
  // it (it stays taken and the reason is kept for that version). Answers that
  // reason, and in `replaced` the file's earlier images that the record no
  // longer lists. The work is the file's own images, whatever the number of
  // files.
  std::optional<LeftOutReason> takeAgain(const PageImagesOfFile& made,
                                         std::vector<std::string>* replaced = nullptr);

 private:
  std::vector<std::string> files_;
  PageImageMap pages_;
  std::map<std::string, FileIdentity> madeFrom_;
  std::map<std::string, LeftOutReason> withoutImages_;
  std::vector<LeftOutFile> leftOut_;
};

// Why the page images of `made` cannot stand for its file (none at all, the
// file failed, or what they were made from is not known); none when the file
// is taken.
std::optional<LeftOutReason> refusalOf(const PageImagesOfFile& made);

// Whether a file left out for `why` is looked at again once its version
// changed: every refusal of a path, whatever the reason (a password, a
// folder, no whole PDF yet, ...), but for a name that is no PDF's, which no
// version changes, and items without a path.
bool looksAgain(const LeftOutReason& why);

// The lines of a file's pages without an image, in page order, worded by `texts`.
std::vector<std::pair<std::string, pkg_core::ErrorSeverity>> pageLinesOf(
    const PageImagesOfFile& made, const KorvoVantorText& texts);

// The pages (from 0) that pageLinesOf names.
std::vector<int> pagesNamedBy(const PageImagesOfFile& made);

}  // namespace ardentis
