#include "page_images/page_image_job.h"

#include <stdexcept>
#include <thread>

#include "page_images/page_image_helper_pool.h"
#include "page_images/page_image_helpers.h"
#include "pkg_core/process_memory.h"

namespace ardentis {
namespace {

// Below this the helpers' start and the copies of each file cost more than
// rendering beside the encoders in this process.
constexpr unsigned kHelpersFromCores = 4;

std::vector<PageImagesOfFile> makeInProcess(const std::vector<std::string>& files,
                                            const PageImageFolder& folder, PageImageNames& names,
                                            const PageImageCalls& calls) {
  PageImageRenderer renderer(folder.path());
  renderer.setDebugOutput(nullptr);  // failures are in the answer
  std::vector<PageImagesOfFile> made;
  for (std::size_t index = 0; index < files.size(); ++index) {
    if (calls.cancel && calls.cancel->load()) break;
    PageImagesOfFile entry;
    entry.file = files[index];
    try {
      std::function<void(int, int)> onPage;
      if (calls.onPage) {
        onPage = [&](int done, int pages) { calls.onPage(static_cast<int>(index), done, pages); };
      }
      PageImagesResult result = renderer.render(entry.file, names, calls.cancel, onPage);
      entry.images = std::move(result.images);
      entry.pageFailures = std::move(result.failures);
      entry.cancelled = result.cancelled;
    } catch (const PageImageFailure& e) {
      entry.error = e.problem();
    } catch (const std::exception& e) {
      entry.error = PageImageProblem{PageImageProblemKind::failed, {}, e.what()};
    }
    made.push_back(entry);
    if (entry.cancelled) break;
    if (calls.onFile) calls.onFile(made.back());
  }
  return made;
}

unsigned cores() { return std::max(1u, std::thread::hardware_concurrency()); }

// Helpers at once as the settings ask; -1 for none.
int helperCount(const PageImageHelperSettings& settings) {
  if (settings.count != 0) return settings.count;
  return cores() >= kHelpersFromCores ? static_cast<int>(cores()) : -1;
}

}  // namespace

void warmPageImageHelpers(const PageImageFolder& folder, const PageImageHelperSettings& settings) {
  warmPageImageHelpersFor(folder, settings, helperCount(settings));
}

bool pageImageHelpersReady(const PageImageHelperSettings& settings,
                           std::chrono::milliseconds within) {
  const int count = helperCount(settings);
  return count > 0 && PageImageHelperPool::shared().ready(count, within);
}

void endPageImageHelpers() { PageImageHelperPool::shared().endAll(); }

std::vector<PageImagesOfFile> makePageImages(const std::vector<std::string>& files,
                                             const PageImageFolder& folder, PageImageNames& names,
                                             const PageImageCalls& calls) {
  const int count = helperCount(calls.helpers);
  std::vector<PageImagesOfFile> made;
  if (count > 0) {
    PageImageProblem whyNot;
    if (auto inHelpers = makePageImagesInHelpers(files, folder, names, calls, count, &whyNot)) {
      made = std::move(*inHelpers);
    } else {
      if (calls.onInProcess) calls.onInProcess(InProcessReason::helperDidNotStart, whyNot);
      made = makeInProcess(files, folder, names, calls);
    }
  } else {
    // Said only when the machine decided it, not when the caller asked for it.
    if (calls.onInProcess && calls.helpers.count == 0) {
      calls.onInProcess(InProcessReason::fewCores,
                        {PageImageProblemKind::fewCores, {static_cast<std::int64_t>(cores())}});
    }
    made = makeInProcess(files, folder, names, calls);
  }
  // The rendered pixels are gone; the program may now sit idle for a while.
  pkg_core::releaseFreeMemory();
  return made;
}

PageImageMap pageMapOf(const std::vector<PageImagesOfFile>& made) {
  PageImageMap pages;
  for (const PageImagesOfFile& entry : made) pages[entry.file] = entry.images;
  return pages;
}

std::vector<std::string> imagesOf(const std::vector<PageImagesOfFile>& made) {
  std::vector<std::string> images;
  for (const PageImagesOfFile& entry : made) {
    for (const std::string& image : entry.images) {
      if (!image.empty()) images.push_back(image);
    }
  }
  return images;
}

}  // namespace ardentis
