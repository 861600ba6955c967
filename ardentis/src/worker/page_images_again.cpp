#include "worker/page_images_again.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "page_images/page_image_failure.h"
#include "page_images/page_image_folder.h"
#include "page_images/page_image_job.h"

namespace ardentis {

bool makeChangedAgain(TakenFiles& taken, const PageImagesAgain& again,
                      const std::atomic<bool>* stop, const RunReporter& reporter,
                      const KorvoVantorText& text) {
  std::vector<std::string> changed;
  std::vector<FileIdentity> madeFrom;
  for (const std::string& file : taken.files()) {
    if (taken.since(file) != TakenFiles::Since::changed) continue;
    if (std::find(changed.begin(), changed.end(), file) != changed.end()) continue;
    // What the new images are made from: the file as it is now.
    const std::optional<FileIdentity> now = identityOf(file);
    if (!now) continue;  // gone meanwhile: the run leaves it out
    changed.push_back(file);
    madeFrom.push_back(*now);
    reporter.info(text.madeAgain(file));
  }
  if (changed.empty()) return true;

  std::unique_ptr<PageImageFolder> given;
  if (!again.folder.empty()) {
    given = std::make_unique<PageImageFolder>(again.folder, PageImageFolder::Existing{});
  }
  const PageImageFolder& folder = given ? *given : PageImageFolder::forThisProcess();
  auto names = again.names ? again.names : std::make_shared<PageImageNames>();
  PageImageCalls calls;
  calls.cancel = stop;
  calls.helpers = again.helpers;
  calls.onPage = [&](int, int done, int pages) {
    if (reporter.progress) reporter.progress(done, pages);
  };
  calls.onInProcess = [&](InProcessReason, const PageImageProblem& why) {
    reporter.info(text.pagesMadeHere(why));
  };
  std::vector<PageImagesOfFile> made;
  try {
    made = makePageImages(changed, folder, *names, calls);
  } catch (const PageImageFailure& e) {
    // None made again: the run leaves the changed files out (another version).
    reporter.error(text.pageImagesFailed(text.pageImageReason(e.problem())));
  } catch (const std::exception& e) {
    reporter.error(text.pageImagesFailed(e.what()));
  }
  bool cutShort = stop != nullptr && stop->load();
  for (const PageImagesOfFile& file : made) {
    if (file.cancelled || file.place >= madeFrom.size()) {
      folder.remove(file.images);
      cutShort = true;
      continue;
    }
    const std::optional<LeftOutReason> why = taken.takeAgain(file, madeFrom[file.place]);
    if (again.onMade) again.onMade(file, madeFrom[file.place]);
    if (why) {
      folder.remove(file.images);
      reporter.error(file.needsPassword() ? text.needsPassword(file.file)
                                          : text.leftOut(file.file, text.leftOutReason(*why)));
      continue;
    }
    for (const auto& [line, severity] : pageLinesOf(file, text)) {
      if (severity == pkg_core::ErrorSeverity::warning) {
        reporter.warning(line);
      } else {
        reporter.error(line);
      }
    }
  }
  return !cutShort;
}

}  // namespace ardentis
