/*
 * Turns a list of files into page images, in helper processes when pageImageHelperCount gives a
 * number above zero, else in this process. Files the helpers leave over are made here after the
 * ones they reported, so results keep the order given. Warming, waiting and ending act on the
 * shared pool that helper batches borrow from.
 */
#include "page_images/page_image_job.h"

#include <algorithm>

#include "page_images/page_image_helper_pool.h"
#include "page_images/page_image_helpers.h"
#include "page_images/page_image_here.h"
#include "pkg_core/process_memory.h"
#include "pkg_core/usable_machine.h"

namespace ardentis {
namespace {

// The files from `from` on, in this process.
void makeHere(const std::vector<std::string>& files, std::size_t from,
              const PageImageFolder& folder, PageImageNames& names, const PageImageCalls& calls,
              std::vector<PageImagesOfFile>& made) {
  for (std::size_t index = from; index < files.size(); ++index) {
    // A file not yet begun gets no entry, so a stopped batch answers fewer results than files.
    if (calls.cancel && calls.cancel->load()) break;
    made.push_back(makePageImagesHere(files[index], index, folder, names, calls));
    // The file cut short stays in `made`, marked cancelled, but onFile is not told of it.
    if (made.back().cancelled) break;
    if (calls.onFile) calls.onFile(made.back());
  }
}

}  // namespace

void warmPageImageHelpers(const PageImageFolder& folder, const PageImageHelperSettings& settings) {
  warmPageImageHelpersFor(folder, settings, pageImageHelperCount(settings));
}

bool pageImageHelpersReady(const PageImageHelperSettings& settings,
                           std::chrono::milliseconds within) {
  const int count = pageImageHelperCount(settings);
  // With a count of zero this answers false at once, without waiting.
  return count > 0 && PageImageHelperPool::shared().ready(count, within);
}

void endPageImageHelpers() { PageImageHelperPool::shared().endAll(); }

std::vector<PageImagesOfFile> makePageImages(const std::vector<std::string>& files,
                                             const PageImageFolder& folder, PageImageNames& names,
                                             const PageImageCalls& calls) {
  const int count = pageImageHelperCount(calls.helpers);
  std::vector<PageImagesOfFile> made;
  if (count > 0) {
    // The files the helpers reported stay theirs; only the rest is made here.
    HelperBatchResult inHelpers = makePageImagesInHelpers(files, folder, names, calls, count);
    made = std::move(inHelpers.made);
    // A stopped batch comes back without `rest`, so cancelling does not start the work again here.
    if (inHelpers.rest) {
      if (calls.onInProcess) calls.onInProcess(InProcessReason::helperDidNotStart, *inHelpers.rest);
      // `made` is a prefix of `files`, so its size is the next index: with 5 files and 2 reported,
      // this goes on at index 2.
      makeHere(files, made.size(), folder, names, calls, made);
    }
  } else {
    // Said only when the machine decided it, not when the caller asked for it.
    if (calls.onInProcess && calls.helpers.count == 0) {
      calls.onInProcess(InProcessReason::fewCores,
                        {PageImageProblemKind::fewCores, {pkg_core::usableCpus()}});
    }
    makeHere(files, 0, folder, names, calls, made);
  }
  // The rendered pixels are gone; the program may now sit idle for a while.
  pkg_core::releaseFreeMemory();
  return made;
}

PageImageMap pageMapOf(const std::vector<PageImagesOfFile>& made) {
  PageImageMap pages;
  // A path listed twice keeps the images of its later entry.
  for (const PageImagesOfFile& entry : made) pages[entry.file] = entry.images;
  return pages;
}

std::vector<std::string> imagesOf(const std::vector<PageImagesOfFile>& made) {
  std::vector<std::string> images;
  for (const PageImagesOfFile& entry : made) {
    for (const std::string& image : entry.images) {
      // An empty entry names no image to delete; pageMapOf keeps such entries, so the positions in
      // its lists do not shift.
      if (!image.empty()) images.push_back(image);
    }
  }
  return images;
}

}  // namespace ardentis
