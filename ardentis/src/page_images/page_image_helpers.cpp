// The program's side of the page-image helpers, in order:
//   spawn     helpers started without a shell, the channel their only input,
//             taken ready from the pool when it holds some, as many as the
//             first file can use; more start as pages wait;
//   hand      the schedule gives each free helper its next step
//             (page_image_helper_schedule.h), spoken to and read back
//             through its link (page_image_helper_link.h);
//   watch     a helper that dies, overruns its time, passes the helpers'
//             memory (page_image_helper_memory.h) or answers garbage is
//             ended; what it owed is charged to its file, a new helper takes
//             its place, and the batch goes on; a file that ends too many
//             helpers loses its remaining pages alone
//             (page_image_helper_losses.h);
//   end       the helpers still of use go back to the pool; the rest are
//             ended and reaped. When no helper can be had any more, the
//             files not yet reported are left to the program.
#include "page_images/page_image_helpers.h"

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "page_images/page_image_helper.h"
#include "page_images/page_image_helper_link.h"
#include "page_images/page_image_helper_losses.h"
#include "page_images/page_image_helper_memory.h"
#include "page_images/page_image_helper_pool.h"
#include "page_images/page_image_helper_schedule.h"

extern char** environ;

namespace ardentis {
namespace {

using Clock = std::chrono::steady_clock;
using Helper = PageImageHelperLink;

// Only what the sanitizers and the loader need; nothing that names a file
// for the helper to read.
std::vector<std::string> helperEnvironment() {
  std::vector<std::string> kept;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    for (std::string_view prefix :
         {"ASAN_OPTIONS=", "LSAN_OPTIONS=", "UBSAN_OPTIONS=", "LD_LIBRARY_PATH="}) {
      if (text.starts_with(prefix)) kept.emplace_back(text);
    }
  }
  return kept;
}

class HelperBatch {
 public:
  HelperBatch(const std::vector<std::string>& files, const PageImageFolder& folder,
              PageImageNames& names, const PageImageCalls& calls, int count)
      : folder_(folder),
        calls_(calls),
        count_(count),
        settings_(calls.helpers),
        memoryCap_(pageImageHelperMemory(calls.helpers)),
        memory_(memoryCap_),
        losses_(count, files.size()),
        environment_(helperEnvironment()),
        program_(settings_.program.empty() ? findPageImageHelper() : settings_.program),
        loan_(PageImageHelperPool::shared(), {program_, folder_.path(), environment_, memoryCap_},
              count),
        schedule_(files, folder, names, calls, memory_, helpers_) {}

  // Also the way out of a batch that failed as a whole: what the helpers were
  // writing and the images of files never handed back go with it (those
  // handed back were moved out and list none here).
  ~HelperBatch() {
    try {
      endInFlight();
      for (Helper& helper : helpers_) helper.end();
      schedule_.removeUnreported();
    } catch (...) {
      for (Helper& helper : helpers_) helper.end();
    }
  }

  HelperBatchResult run() {
    if (program_.empty()) {
      return giveUp({PageImageProblemKind::helperNotInstalled, {}, "", kPageImageHelperProgram});
    }
    const std::optional<int> wanted = schedule_.begin(count_);
    // Stopped while the first file was read.
    if (calls_.cancel && calls_.cancel->load()) return cancel();
    if (!wanted) return {schedule_.answer(), std::nullopt};
    for (PageImageHelperProcess& process : loan_.takeReady()) {
      started_ = started_ || process.greeted;
      helpers_.emplace_back(std::move(process), settings_, folder_);
    }
    while (static_cast<int>(helpers_.size()) < *wanted) {
      if (!spawn()) break;
    }
    if (helpers_.empty()) return giveUp(*losses_.startFailure());
    while (!schedule_.finished()) {
      if (calls_.cancel && calls_.cancel->load()) return cancel();
      schedule_.dispatch();
      if (!started_ && helpers_.empty()) {
        return giveUp(losses_.last() ? *losses_.last()
                                     : losses_.startFailure().value_or(losses_.noHelperLeft()));
      }
      replaceLost();
      grow();
      if (helpers_.empty() && schedule_.workLeft()) {
        return giveUp(losses_.startFailure().value_or(losses_.noHelperLeft()));
      }
      wait();
      watchMemory();
      schedule_.reportDone();
    }
    endAll();
    return {schedule_.answer(), std::nullopt};
  }

 private:
  // No helper can take the files not yet reported: they are made in the
  // program.
  HelperBatchResult giveUp(const PageImageProblem& why) {
    schedule_.reportDone();
    endInFlight();
    endAll();
    return {schedule_.givenUp(), why};
  }

  // Another helper while pages wait for one, up to the batch's number.
  void grow() {
    if (!started_) return;
    std::size_t free = 0;
    for (const Helper& helper : helpers_) {
      if (helper.ending) continue;
      if (helper.waiting == Helper::Waiting::nothing || helper.waiting == Helper::Waiting::hello) {
        ++free;
      }
    }
    while (static_cast<int>(helpers_.size()) < count_ && schedule_.pagesWaiting() > free) {
      if (!spawn()) break;
      ++free;
    }
  }

  bool spawn() {
    PageImageProblem why;
    auto process = loan_.start(&why);
    if (!process) {
      losses_.startFailed(why);
      return false;
    }
    // A helper the pool kept meanwhile may serve.
    started_ = started_ || process->greeted;
    helpers_.emplace_back(std::move(*process), settings_, folder_);
    return true;
  }

  // Ends the helpers busy with a page and removes what they were writing.
  void endInFlight() {
    for (Helper& helper : helpers_) {
      if (helper.pid <= 0 || helper.waiting != Helper::Waiting::page || helper.ending) continue;
      const pid_t pid = helper.pid;
      helper.end();
      helper.removeUnfinished(pid);
    }
    std::erase_if(helpers_, [](const Helper& helper) { return helper.pid <= 0; });
  }

  // The batch is done: the helpers of use wait in the pool for the next.
  void endAll() {
    std::vector<PageImageHelperProcess> kept;
    for (Helper& helper : helpers_) {
      const bool usable = !helper.ending && (helper.waiting == Helper::Waiting::nothing ||
                                             helper.waiting == Helper::Waiting::hello);
      if (helper.pid <= 0 || !usable) {
        helper.end();
        continue;
      }
      kept.push_back({helper.pid, std::move(helper.channel),
                      helper.waiting == Helper::Waiting::nothing, helper.started});
      helper.pid = -1;
    }
    helpers_.clear();
    loan_.giveBack(std::move(kept));
  }

  // A helper that is of no more use: what it owed is lost, it is ended and,
  // while the batch may, replaced. why: nullopt for "as its end tells": its
  // channel ended, so it is ending (or closed it and lives on); wait()
  // charges it once it has ended, or kills it past the start time limit.
  void fail(Helper& helper, std::optional<PageImageProblem> why) {
    if (helper.pid <= 0 || helper.ending) return;
    if (!why) {
      helper.channelEnded();
      return;
    }
    const pid_t pid = helper.pid;
    helper.end();
    charge(helper, pid, *why);
  }

  // How an ending helper ended, once it has; false while it runs on.
  bool ended(Helper& helper, Clock::time_point now) {
    const pid_t pid = helper.pid;
    const std::optional<PageImageProblem> reason = helper.reap(now);
    if (!reason) return false;
    charge(helper, pid, *reason);
    return true;
  }

  void charge(Helper& helper, pid_t pid, const PageImageProblem& reason) {
    const int charged = schedule_.charge(helper, pid, reason);
    if (losses_.lose(charged, reason, started_) && !schedule_.done(charged)) {
      schedule_.giveUpFile(charged, losses_.fileEndsHelpers(charged));
    }
  }

  // A new helper for each one lost while there is work (see
  // PageImageHelperLosses).
  void replaceLost() {
    for (int starts = losses_.replacements(schedule_.workLeft()); starts > 0; --starts) spawn();
  }

  void wait() {
    std::vector<pollfd> fds;
    auto soonest = Clock::now() + std::chrono::milliseconds(100);  // the cancel flag and memory
    for (const Helper& helper : helpers_) {
      if (helper.ending) {
        // Woken by its end; without a pidfd, looked at again shortly.
        fds.push_back({helper.pidfd, POLLIN, 0});
        if (helper.pidfd < 0)
          soonest = std::min(soonest, Clock::now() + std::chrono::milliseconds(5));
        soonest = std::min(soonest, helper.deadline);
        continue;
      }
      fds.push_back({helper.channel->fd(), POLLIN, 0});
      if (helper.waiting != Helper::Waiting::nothing) soonest = std::min(soonest, helper.deadline);
    }
    const auto timeout =
        std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now());
    const int ready =
        ::poll(fds.data(), fds.size(), std::max<int>(0, static_cast<int>(timeout.count()) + 1));
    const auto now = Clock::now();
    for (std::size_t i = 0; i < fds.size() && i < helpers_.size(); ++i) {
      Helper& helper = helpers_[i];
      if (helper.pid <= 0) continue;
      if (helper.ending) {
        ended(helper, now);
        continue;
      }
      if (ready > 0 && fds[i].revents != 0) {
        if (!helper.channel->receiveSome()) {
          fail(helper, std::nullopt);
          continue;
        }
        handleAnswers(helper);
        continue;
      }
      if (const auto late = helper.overdue(now)) fail(helper, late);
    }
    std::erase_if(helpers_, [](const Helper& helper) { return helper.pid <= 0; });
  }

  void handleAnswers(Helper& helper) {
    using Kind = PageImageHelperAnswer::Kind;
    while (helper.pid > 0 && !helper.ending) {
      const std::optional<PageImageHelperAnswer> answer = helper.next();
      if (!answer) break;
      if (answer->kind == Kind::hello) {
        helper.waiting = Helper::Waiting::nothing;
        started_ = true;
      } else if (answer->kind == Kind::refused && helper.waiting == Helper::Waiting::open) {
        // Another helper opened the file: charged to the file.
        fail(helper, PageImageProblem{PageImageProblemKind::helperReopenFailed});
      } else if (answer->kind == Kind::opened || answer->kind == Kind::refused) {
        schedule_.opened(helper, *answer);
      } else if (answer->kind == Kind::page) {
        schedule_.pageDone(helper, *answer);
      } else {
        fail(helper, PageImageProblem{PageImageProblemKind::helperGarbage});
      }
    }
  }

  // One cap for the helpers together (see PageImageHelperMemory): only
  // their own memory can cost a helper its page.
  void watchMemory() {
    if (!memory_.watchDue(Clock::now())) return;
    std::vector<Helper*> watched;
    std::vector<std::size_t> own;
    for (Helper& helper : helpers_) {
      if (helper.pid <= 0 || helper.ending) continue;
      watched.push_back(&helper);
      own.push_back(ownResidentBytes(helper.pid));
    }
    if (const auto largest = memory_.toEnd(own)) fail(*watched[*largest], memory_.overrun());
    std::erase_if(helpers_, [](const Helper& helper) { return helper.pid <= 0; });
  }

  HelperBatchResult cancel() {
    endInFlight();
    for (Helper& helper : helpers_) helper.end();
    helpers_.clear();
    return {schedule_.stopped(), std::nullopt};
  }

  const PageImageFolder& folder_;
  const PageImageCalls& calls_;
  int count_;
  PageImageHelperSettings settings_;
  std::size_t memoryCap_;
  PageImageHelperMemory memory_;
  PageImageHelperLosses losses_;
  std::vector<std::string> environment_;
  std::string program_;
  PageImageHelperPool::Loan loan_;
  std::vector<Helper> helpers_;
  PageImageHelperSchedule schedule_;
  bool started_ = false;
};

std::string executableBeside(const std::filesystem::path& file) {
  if (file.empty()) return "";
  const std::filesystem::path candidate = file.parent_path() / kPageImageHelperProgram;
  return ::access(candidate.c_str(), X_OK) == 0 ? candidate.string() : "";
}

}  // namespace

std::string findPageImageHelper() {
  std::error_code error;
  const std::string beside =
      executableBeside(std::filesystem::read_symlink("/proc/self/exe", error));
  if (!beside.empty()) return beside;
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&findPageImageHelper), &info) != 0 && info.dli_fname) {
    return executableBeside(std::filesystem::weakly_canonical(info.dli_fname, error));
  }
  return "";
}

void warmPageImageHelpersFor(const PageImageFolder& folder, const PageImageHelperSettings& settings,
                             int count) {
  const std::string program = settings.program.empty() ? findPageImageHelper() : settings.program;
  if (program.empty() || count <= 0) return;
  PageImageHelperPool::shared().warm(
      {program, folder.path(), helperEnvironment(), pageImageHelperMemory(settings)}, count);
}

HelperBatchResult makePageImagesInHelpers(const std::vector<std::string>& files,
                                          const PageImageFolder& folder, PageImageNames& names,
                                          const PageImageCalls& calls, int count) {
  HelperBatch batch(files, folder, names, calls, count);
  return batch.run();
}

}  // namespace ardentis
