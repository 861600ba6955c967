#pragma once

// At Start, before the run reads any file: every taken file is checked
// against what its page images were made from (TakenFiles). A file that
// changed since (a corrected file copied over the old one, say) has its page
// images made again through makePageImages, on the run's thread, with one
// info line naming it; the run then reads only the version its images show
// (BuildRunnable::expect), so a file that changes once more is left out
// rather than imposed with the pixels of another version. A file gone or no
// longer readable is left out by the run with its reason.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "page_images/page_image_batch.h"
#include "providers/taken_files.h"
#include "run/run_reporter.h"
#include "texts/korvo_vantor_text.h"

namespace ardentis {

class PageImageNames;

// How page images are made again.
struct PageImagesAgain {
  // The page-image folder ("" for this process's own).
  std::string folder;
  // The names already given (the form's); none: a registry of its own.
  std::shared_ptr<PageImageNames> names;
  PageImageHelperSettings helpers;
  // Told on the run's thread of each file made again and from what version,
  // so the record that made the run can take the new images.
  std::function<void(const PageImagesOfFile&, const FileIdentity&)> onMade;
};

// Makes the page images of the files of `taken` that changed again, in
// `taken`, reporting as above. Answers false when `stop` was set meanwhile
// (the images made so far are kept; those cut short are deleted).
bool makeChangedAgain(TakenFiles& taken, const PageImagesAgain& again,
                      const std::atomic<bool>* stop, const RunReporter& reporter,
                      const KorvoVantorText& text);

}  // namespace ardentis
