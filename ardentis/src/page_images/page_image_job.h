#pragma once

// Making the page images of a batch of files (one open or drop): the one
// road of the form, the tests and bench/impose-run alike. Runs on the
// calling thread, which must not be the UI thread (a file of many pages
// takes seconds).
//
// From 4 usable CPUs on, pages render in helper processes
// (page_image_helper.h), each taking the next page as it is free; below
// that, when no helper starts, or for a file too large for them, in this
// process, said through onInProcess.

#include <chrono>
#include <string>
#include <vector>

#include "page_images/page_image_batch.h"
#include "page_images/page_image_folder.h"
#include "page_images/page_image_renderer.h"
#include "run/page_image_map.h"

namespace ardentis {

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
