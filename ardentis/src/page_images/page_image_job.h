#pragma once

// Making the page images of a batch of files (one open or drop), for the
// form, the tests and bench/impose-run alike. Runs on the calling thread,
// which must not be the UI thread (a file of many pages takes seconds).

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "page_images/page_image_folder.h"

namespace ardentis {

struct PageImagesOfFile {
  std::string file;
  // One entry per page in page order; "" for a page without an image.
  std::vector<std::string> images;
  // Why a page has no image: (page index from 0, reason).
  std::vector<std::pair<int, std::string>> pageFailures;
  // Set when the file as a whole failed (unreadable, not a regular file, not
  // openable by the rasteriser); images is empty then.
  std::string error;
};

// Renders the files in order into `folder` (names: the file's name without
// its extension, "_", the page index, ".png"; a later file of the same name
// in the batch gets " (2)", ...). onFile, when set, is called on this thread
// after each file. Once *cancel is set, rendering stops between pages and
// the files not reached are left out of the answer; what was written stays
// listed, so the caller can delete it (PageImageFolder::remove).
std::vector<PageImagesOfFile> makePageImages(
    const std::vector<std::string>& files, const PageImageFolder& folder,
    const std::atomic<bool>* cancel = nullptr,
    const std::function<void(const PageImagesOfFile&)>& onFile = {});

// The page map of a run (ImpositionRequest::pages) from made page images.
std::map<std::string, std::vector<std::string>> pageMapOf(
    const std::vector<PageImagesOfFile>& made);

// Every image listed, for deleting them.
std::vector<std::string> imagesOf(const std::vector<PageImagesOfFile>& made);

}  // namespace ardentis
