#pragma once

// Making the page images of a batch of files (one open or drop): the one
// road of the form, the tests and bench/impose-run alike. Runs on the
// calling thread, which must not be the UI thread (a file of many pages
// takes seconds).
//
// From 4 cores on, pages render in helper processes (page_image_helper.h),
// one per core, each taking the next page as it is free; below that, or
// when no helper starts, in this process as before, said once through
// onInProcess.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "page_images/page_image_folder.h"
#include "texts/page_image_problem.h"
#include "page_images/page_image_renderer.h"
#include "run/page_image_map.h"

namespace ardentis {

// Pages a helper took and did not deliver, because it died, overran the
// time limit, passed its memory cap or answered garbage.
struct PageImageLoss {
  std::vector<int> pages;  // from 0
  PageImageProblem why;
};

struct PageImagesOfFile {
  std::string file;
  // One entry per page in page order; "" for a page without an image.
  std::vector<std::string> images;
  // Why a page has no image: (page index from 0, reason).
  std::vector<std::pair<int, PageImageProblem>> pageFailures;
  std::vector<PageImageLoss> losses;
  // Set when the file as a whole failed (unreadable, not a regular file, not
  // openable by the rasteriser); images is empty then.
  std::optional<PageImageProblem> error;
  // Set when the batch was stopped before this file was done.
  bool cancelled = false;

  // The file opens only with a password.
  bool needsPassword() const { return error && error->kind == PageImageProblemKind::needsPassword; }
};

struct PageImageHelperSettings {
  // The helper program; "" for kPageImageHelperProgram beside this program
  // (or beside the library holding this code).
  std::string program;
  // Helpers at once; 0 for one per core from 4 cores on and none below;
  // negative for none.
  int count = 0;
  std::chrono::milliseconds pageTimeLimit{60'000};
  std::chrono::milliseconds startTimeLimit{10'000};
  // Resident memory of one helper; past it the helper is ended. Its address
  // space is capped at twice this (not in sanitizer builds, whose shadow
  // memory needs terabytes of it).
  std::size_t memoryCap = std::size_t{2} << 30;
};

enum class InProcessReason { fewCores, helperDidNotStart };

struct PageImageCalls {
  // Once set, rendering stops (helpers are ended at once); files not
  // reached are left out of the answer, files begun are in it marked
  // cancelled, with what was written listed for deleting.
  const std::atomic<bool>* cancel = nullptr;
  // After each file, in the order given.
  std::function<void(const PageImagesOfFile&)> onFile;
  // After each page: the file's place in the batch, pages done, pages in all.
  std::function<void(int file, int done, int pages)> onPage;
  // Once, when the pages are rendered in this process; why: the cores
  // (fewCores) or why no helper started.
  std::function<void(InProcessReason, const PageImageProblem& why)> onInProcess;
  PageImageHelperSettings helpers;
};

// Renders the files in order into `folder`. Names come from `names` (the
// file's name without its extension, "_", the page index, ".png"; a later
// file of a name already given gets " (2)", ...), so a registry kept across
// batches keeps names unique across them. Every callback runs on this thread.
std::vector<PageImagesOfFile> makePageImages(const std::vector<std::string>& files,
                                             const PageImageFolder& folder, PageImageNames& names,
                                             const PageImageCalls& calls = {});

// Starts the helpers that makePageImages into `folder` would use, in the
// background, and keeps them between batches, so no batch waits for their
// start. The program calls it at start-up; the helpers end with it.
void warmPageImageHelpers(const PageImageFolder& folder,
                          const PageImageHelperSettings& settings = {});

// Waits until the helpers warmPageImageHelpers started are ready for pages;
// false when the time passed first (or none are kept).
bool pageImageHelpersReady(const PageImageHelperSettings& settings,
                           std::chrono::milliseconds within);

// Ends the helpers kept between batches.
void endPageImageHelpers();

// The page map of a run (ImpositionRequest::pages) from made page images.
PageImageMap pageMapOf(const std::vector<PageImagesOfFile>& made);

// Every image listed, for deleting them.
std::vector<std::string> imagesOf(const std::vector<PageImagesOfFile>& made);

}  // namespace ardentis
