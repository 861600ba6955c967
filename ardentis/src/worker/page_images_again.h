#pragma once

// At Start, before the run reads any file: every taken file is checked
// against what its page images were made from (TakenFiles). A file that
// changed since (a corrected file copied over the old one, say) has its page
// images made again through makePageImages, on the run's thread; its line
// says that it changed, and the outcome follows (images made again, or left
// out with the reason). The run then reads only the version its images show
// (BuildRunnable::expect), so a file that changes once more is left out
// rather than imposed with the pixels of another version; one that changed
// once more while its images were made gets only that line of the run. A
// file gone or no longer readable is left out by the run with its reason. A
// remake that fails as a whole deletes the images it wrote.
//
// A file whose images could not be made stays taken without images and is
// looked at again at every Start: made again when it changed since, else left
// out with the reason its version has (or, gone, with why it cannot be read).
// So is a file left out at the drop for a reason that can pass; one whose
// version was never read (it was not there) counts as changed. Such a file,
// whole at last, is announced as taken now: it never was, so it did not
// change. Every file left out here is a warning, as the run's own are.

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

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
  // Told once on the run's thread, after the remake, of every file made
  // again (images or a refusal), so the record that made the run takes them
  // in one pass.
  std::function<void(std::vector<RemadeFile>)> onMade;
};

struct ChangedAgain {
  // False when the run was stopped meanwhile (the images made so far are
  // kept; those cut short are deleted).
  bool complete = true;
  // Pages (file, page from 0) without an image whose line the remake gave
  // with its reason: the run names them no more.
  std::set<std::pair<std::string, int>> pagesNamed;
};

// Makes the page images of the files of `taken` that changed again, in
// `taken`, reporting as above; progress counts the remake over all its files,
// so it only goes forward.
ChangedAgain makeChangedAgain(TakenFiles& taken, const PageImagesAgain& again,
                              const std::atomic<bool>* stop, const RunReporter& reporter,
                              const KorvoVantorText& text);

}  // namespace ardentis
