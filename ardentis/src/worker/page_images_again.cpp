#include "worker/page_images_again.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "intake/intake.h"
#include "page_images/page_image_failure.h"
#include "page_images/page_image_folder.h"
#include "page_images/page_image_job.h"

namespace ardentis {
namespace {

// Why a file that cannot be looked up now is left out.
LeftOutReason reasonOf(const std::string& file, InputState state) {
  switch (state) {
    case InputState::missing:
      return isDanglingLink(file) ? LeftOutKind::danglingLink : LeftOutKind::noLongerExists;
    case InputState::notRegular:
      return LeftOutKind::notRegularFile;
    case InputState::regular:
    case InputState::unreadable:
      break;
  }
  return LeftOutKind::unreadable;
}

// Progress over all the files of the remake: each file weighs the same and
// counts its pages done, so the bar never goes back when the next file
// starts, whatever order the pages come in.
class RemakeProgress {
 public:
  RemakeProgress(std::size_t files, const RunReporter& reporter)
      : done_(files, 0), total_(static_cast<long long>(files) * kPerFile), reporter_(reporter) {}

  void page(std::size_t file, int done, int pages) {
    if (pages > 0) set(file, static_cast<long long>(done) * kPerFile / pages);
  }
  void fileDone(std::size_t file) { set(file, kPerFile); }

 private:
  static constexpr long long kPerFile = 1000;

  void set(std::size_t file, long long units) {
    if (file >= done_.size() || units <= done_[file]) return;
    sum_ += units - done_[file];
    done_[file] = units;
    if (!reporter_.progress) return;
    // The port carries ints: a long batch is counted more coarsely.
    long long scale = 1;
    while (total_ / scale > 1'000'000'000LL) scale *= 10;
    reporter_.progress(static_cast<int>(sum_ / scale), static_cast<int>(total_ / scale));
  }

  std::vector<long long> done_;
  long long sum_ = 0;
  long long total_;
  const RunReporter& reporter_;
};

}  // namespace

ChangedAgain makeChangedAgain(TakenFiles& taken, const PageImagesAgain& again,
                              const std::atomic<bool>* stop, const RunReporter& reporter,
                              const KorvoVantorText& text) {
  ChangedAgain answer;
  std::vector<std::string> changed;
  std::vector<std::optional<FileIdentity>> before;
  // Whether each changed file had page images: only such a file was taken
  // and can have changed since; one without was left out before.
  std::vector<bool> hadImages;
  std::set<std::string> seen;
  for (const std::string& file : taken.files()) {
    if (!seen.insert(file).second) continue;
    const auto without = taken.withoutImages().find(file);
    if (without != taken.withoutImages().end()) {
      // Looked at as the drop looks (a folder still, a name that is no PDF's):
      // left out with that reason, a warning as the run gives its own.
      if (const std::optional<LeftOutReason> refused = lookRefusalOf(file)) {
        reporter.warning(text.leftOut(file, text.leftOutReason(*refused)));
        continue;
      }
    }
    InputState state = InputState::regular;
    const std::optional<FileIdentity> now = identityOf(file, &state);
    const auto recorded = taken.madeFrom().find(file);
    const bool known = recorded != taken.madeFrom().end();
    // A version never read (not there or unreadable at the drop) counts as changed.
    if (now && (!known || *now != recorded->second)) {
      changed.push_back(file);
      before.push_back(known ? std::optional(recorded->second) : std::nullopt);
      hadImages.push_back(without == taken.withoutImages().end());
      continue;
    }
    if (without == taken.withoutImages().end()) continue;  // the run reads or leaves it out
    // No images, and nothing new to make them from: left out with its present
    // reason, a warning as the run gives its own.
    const LeftOutReason why = now ? without->second : reasonOf(file, state);
    reporter.warning(text.leftOut(file, text.leftOutReason(why)));
  }
  if (changed.empty()) return answer;

  std::unique_ptr<PageImageFolder> given;
  if (!again.folder.empty()) {
    given = std::make_unique<PageImageFolder>(again.folder, PageImageFolder::Existing{});
  }
  const PageImageFolder& folder = given ? *given : PageImageFolder::forThisProcess();
  auto names = again.names ? again.names : std::make_shared<PageImageNames>();
  RemakeProgress progress(changed.size(), reporter);
  PageImageCalls calls;
  calls.cancel = stop;
  calls.helpers = again.helpers;
  calls.onPage = [&](int file, int done, int pages) {
    progress.page(static_cast<std::size_t>(file), done, pages);
  };
  // Every image the batch told of, noted before anything that can throw: a
  // batch that fails as a whole deletes them, as no record will list them.
  std::vector<std::string> written;
  calls.onFile = [&](const PageImagesOfFile& made) {
    for (const std::string& image : made.images) {
      if (!image.empty()) written.push_back(image);
    }
    progress.fileDone(made.place);
  };
  calls.onInProcess = [&](InProcessReason, const PageImageProblem& why) {
    reporter.info(text.pagesMadeHere(why));
  };
  // None made again: the run leaves out the changed files that have images
  // (another version) with its line; those without images it never sees, so
  // they get theirs here, with this failure as their present reason. The
  // failure is the error; each file left out is a warning, as on every road.
  const auto noneMade = [&](const std::string& why) {
    folder.remove(written);
    reporter.error(text.pageImagesFailed(why));
    for (const std::string& file : changed) {
      if (taken.withoutImages().count(file) == 0) continue;
      reporter.warning(text.leftOut(file, why));
    }
  };
  std::vector<PageImagesOfFile> made;
  try {
    made = makePageImages(changed, folder, *names, calls);
  } catch (const PageImageFailure& e) {
    noneMade(text.pageImageReason(e.problem()));
  } catch (const std::exception& e) {
    noneMade(e.what());
  }
  bool cutShort = stop != nullptr && stop->load();
  std::vector<RemadeFile> remade;
  for (PageImagesOfFile& file : made) {
    if (file.cancelled || file.place >= before.size()) {
      folder.remove(file.images);
      cutShort = true;
      continue;
    }
    const bool wasTaken = hadImages[file.place];
    // Called changed only when another version of a taken file was read: one
    // that cannot be read now may be the same file behind a new mode.
    const bool readChanged = wasTaken && file.madeFrom.has_value();
    const std::optional<LeftOutReason> why = taken.takeAgain(file);
    if (why) {
      // A file left out while the others are written is a warning, whichever
      // road found it (the drop, an unchanged refusal, a failed remake).
      if (readChanged) reporter.info(text.changedSinceTaken(file.file));
      reporter.warning(text.leftOut(file.file, text.leftOutReason(*why)));
    } else if (identityOf(file.file) != file.madeFrom) {
      // Changed once more while its images were made: the run leaves it out
      // as another version than they show, and that is its one line.
    } else {
      reporter.info(wasTaken ? text.madeAgain(file.file) : text.takenNow(file.file));
      for (const auto& [line, severity] : pageLinesOf(file, text)) {
        if (severity == pkg_core::ErrorSeverity::warning) {
          reporter.warning(line);
        } else {
          reporter.error(line);
        }
      }
      for (int page : pagesNamedBy(file)) answer.pagesNamed.insert({file.file, page});
    }
    const std::size_t place = file.place;
    remade.push_back({std::move(file), before[place]});
  }
  if (again.onMade && !remade.empty()) again.onMade(std::move(remade));
  answer.complete = !cutShort;
  return answer;
}

}  // namespace ardentis
