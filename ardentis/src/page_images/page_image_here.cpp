#include "page_images/page_image_here.h"

#include <functional>

#include "page_images/page_image_failure.h"
#include "page_images/page_image_renderer.h"

namespace ardentis {

PageImagesOfFile makePageImagesHere(const std::string& file, std::size_t place,
                                    const PageImageFolder& folder, PageImageNames& names,
                                    const PageImageCalls& calls) {
  PageImageRenderer renderer(folder.path());
  renderer.setDebugOutput(nullptr);  // failures are in the answer
  renderer.setRead(calls.read);
  PageImagesOfFile entry;
  entry.file = file;
  entry.place = place;
  // A failure of the caller's own progress call is the caller's, as on the
  // helpers' road: it leaves the batch instead of failing this file.
  bool progressFailed = false;
  try {
    std::function<void(int, int)> onPage;
    if (calls.onPage) {
      onPage = [&](int done, int pages) {
        try {
          calls.onPage(static_cast<int>(place), done, pages);
        } catch (...) {
          progressFailed = true;
          throw;
        }
      };
    }
    PageImagesResult result =
        renderer.render(entry.file, names, calls.cancel, onPage, &entry.madeFrom);
    entry.images = std::move(result.images);
    entry.pageFailures = std::move(result.failures);
    entry.cancelled = result.cancelled;
  } catch (const PageImageFailure& e) {
    if (progressFailed) throw;
    entry.error = e.problem();
  } catch (const std::exception& e) {
    if (progressFailed) throw;
    entry.error = PageImageProblem{PageImageProblemKind::failed, {}, e.what()};
  }
  return entry;
}

}  // namespace ardentis
