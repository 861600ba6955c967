// The program's side of the page-image helpers, in order:
//   spawn     helpers started without a shell, the channel their only input,
//             taken ready from the pool when it holds some;
//   prepare   each file read once here (regular files only) into its sealed
//             copy (sealed_file_copy.h), when it fits the files' half of the
//             memory cap (page_image_helper_memory.h), and its pages
//             measured by the reader from those bytes;
//   probe     one helper opens the file first and counts its pages; then
//             every free helper takes the next page, so files overlap;
//   watch     a helper that dies, overruns its time, passes the helpers'
//             memory or answers garbage is ended; its page is named lost
//             (its file, when it was opening it first), a new helper takes
//             its place, and the batch goes on; a file that ends too many
//             helpers loses its remaining pages alone
//             (page_image_helper_losses.h);
//   end       the helpers still of use go back to the pool; the rest are
//             ended and reaped. When no helper can be had any more, the
//             files not yet reported are left to the program.
#include "page_images/page_image_helpers.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCborMap>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <variant>

#include "page_images/page_image_channel.h"
#include "page_images/page_image_helper.h"
#include "page_images/page_image_helper_losses.h"
#include "page_images/page_image_helper_memory.h"
#include "page_images/page_image_helper_pool.h"
#include "page_images/page_image_here.h"
#include "page_images/sealed_file_copy.h"
#include "rur_eridu/page_info.h"

extern char** environ;

namespace ardentis {
namespace {

using Clock = std::chrono::steady_clock;

QString key(const char* name) { return QString::fromLatin1(name); }

PageImageProblem describeEnd(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    const char* name = ::sigdescr_np(signal);
    return {PageImageProblemKind::helperCrashed, {signal}, name ? name : ""};
  }
  if (WIFEXITED(status)) return {PageImageProblemKind::helperExited, {WEXITSTATUS(status)}};
  return {PageImageProblemKind::helperEnded};
}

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

struct FileWork {
  PageImagesOfFile result;
  std::string name;
  // Per page its region, or why it gets no image.
  std::vector<std::variant<PageRegion, PageImageProblem>> pages;
  SealedFileCopy source;  // the program's, until the file ends
  std::size_t bytes = 0;  // of the file, while any helper maps it
  int answered = 0;
  bool begun = false;
  bool counted = false;  // its first open gave the rasteriser's page count
  bool here = false;     // too large for the helpers: made in this process
  bool done = false;
};

struct Task {
  int file;
  int page;
};

struct Helper {
  enum class Waiting { hello, open, probe, page, nothing };
  pid_t pid = -1;
  std::unique_ptr<PageImageChannel> channel;
  Waiting waiting = Waiting::hello;
  int openFile = -1;  // the file the helper holds, once it said so
  Task task{-1, -1};
  std::string target;  // the image the page request writes
  Clock::time_point deadline;
  Clock::time_point started;
  // Its channel ended: its end is awaited (through pidfd where the system
  // has one), so what it owed is charged with how it truly ended.
  bool ending = false;
  int pidfd = -1;
};

// A helper's image is taken only when it is on disk as a PNG file.
bool pngOnDisk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  unsigned char head[8] = {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const bool read = regular && ::pread(fd, head, sizeof head, 0) == sizeof head;
  ::close(fd);
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return read && std::memcmp(head, kSignature, sizeof head) == 0;
}

class HelperBatch {
 public:
  HelperBatch(const std::vector<std::string>& files, const PageImageFolder& folder,
              PageImageNames& names, const PageImageCalls& calls, int count)
      : folder_(folder),
        names_(names),
        calls_(calls),
        count_(count),
        settings_(calls.helpers),
        memoryCap_(pageImageHelperMemory(calls.helpers)),
        memory_(memoryCap_),
        losses_(count, files.size()),
        environment_(helperEnvironment()),
        program_(settings_.program.empty() ? findPageImageHelper() : settings_.program),
        loan_(PageImageHelperPool::shared(), {program_, folder_.path(), environment_, memoryCap_},
              count) {
    work_.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      work_[i].result.file = files[i];
      work_[i].result.place = i;
    }
  }

  ~HelperBatch() {
    for (Helper& helper : helpers_) end(helper);
  }

  HelperBatchResult run() {
    if (program_.empty()) {
      return giveUp({PageImageProblemKind::helperNotInstalled, {}, "", kPageImageHelperProgram});
    }
    // The first file is measured first, so a short job starts only the
    // helpers it can use; more start as pages wait.
    prepared_ = prepareNext();
    if (prepared_ < 0) {
      nameInOrder();  // failed files and those made here only
      return answer();
    }
    const std::size_t firstPages = work_[static_cast<std::size_t>(prepared_)].pages.size();
    const int wanted =
        nextFile_ < work_.size()
            ? count_
            : static_cast<int>(std::min<std::size_t>(count_, std::max<std::size_t>(firstPages, 1)));
    for (PageImageHelperProcess& process : loan_.takeReady()) {
      started_ = started_ || process.greeted;
      helpers_.push_back(adopt(std::move(process)));
    }
    while (static_cast<int>(helpers_.size()) < wanted) {
      if (!spawn()) break;
    }
    if (helpers_.empty()) return giveUp(*losses_.startFailure());
    while (!finished()) {
      if (calls_.cancel && calls_.cancel->load()) return cancel();
      dispatch();
      if (!started_ && helpers_.empty()) {
        return giveUp(losses_.last() ? *losses_.last()
                                     : losses_.startFailure().value_or(losses_.noHelperLeft()));
      }
      replaceLost();
      grow();
      if (helpers_.empty() && workLeft()) {
        return giveUp(losses_.startFailure().value_or(losses_.noHelperLeft()));
      }
      wait();
      watchMemory();
      reportDone();
    }
    endAll();
    return answer();
  }

 private:
  bool finished() const { return reported_ == work_.size(); }

  HelperBatchResult answer() {
    reportDone();
    HelperBatchResult made;
    made.made.reserve(work_.size());
    for (FileWork& file : work_) made.made.push_back(std::move(file.result));
    return made;
  }

  // No helper can take the files not yet reported: they are made in the
  // program, from the first of them, so what the helpers wrote of them goes.
  HelperBatchResult giveUp(const PageImageProblem& why) {
    reportDone();
    endInFlight();
    endAll();
    HelperBatchResult result;
    for (std::size_t i = 0; i < work_.size(); ++i) {
      if (i < reported_) {
        result.made.push_back(std::move(work_[i].result));
      } else {
        folder_.remove(work_[i].result.images);
      }
    }
    result.rest = why;
    return result;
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
    while (static_cast<int>(helpers_.size()) < count_ && tasks_.size() > free) {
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
    helpers_.push_back(adopt(std::move(*process)));
    return true;
  }

  Helper adopt(PageImageHelperProcess process) const {
    Helper helper;
    helper.pid = process.pid;
    helper.channel = std::move(process.channel);
    helper.started = process.started;
    helper.waiting = process.greeted ? Helper::Waiting::nothing : Helper::Waiting::hello;
    helper.deadline = process.started + settings_.startTimeLimit;
    return helper;
  }

  static int end(Helper& helper) {
    PageImageHelperProcess process{helper.pid, std::move(helper.channel), false, helper.started};
    const int status = endPageImageHelper(process);
    helper.pid = -1;
    if (helper.pidfd >= 0) ::close(helper.pidfd);
    helper.pidfd = -1;
    return status;
  }

  // The image a helper was writing when it was ended, and its temporary
  // file (pkg_core::FileOutput's hidden ".<name>.<pid>.<n>.part").
  void removeUnfinished(const std::string& target, pid_t pid) const {
    std::vector<std::string> gone{target};
    const std::string prefix =
        "." + std::filesystem::path(target).filename().string() + "." + std::to_string(pid) + ".";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path(), error)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(prefix) && name.ends_with(".part")) gone.push_back(entry.path());
    }
    folder_.remove(gone);
  }

  // Ends the helpers busy with a page and removes what they were writing.
  void endInFlight() {
    for (Helper& helper : helpers_) {
      if (helper.pid <= 0 || helper.waiting != Helper::Waiting::page || helper.ending) continue;
      const pid_t pid = helper.pid;
      end(helper);
      removeUnfinished(helper.target, pid);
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
        end(helper);
        continue;
      }
      kept.push_back({helper.pid, std::move(helper.channel),
                      helper.waiting == Helper::Waiting::nothing, helper.started});
      helper.pid = -1;
    }
    helpers_.clear();
    loan_.giveBack(std::move(kept));
  }

  void send(Helper& helper, const QCborMap& message, int fd = -1) {
    helper.deadline = Clock::now() + settings_.pageTimeLimit;
    if (!helper.channel->send(message, fd)) fail(helper, std::nullopt);
  }

  // The helper lets go of the file it holds before it opens another, so it
  // holds none until it says it opened this one.
  void sendOpen(Helper& helper, int file, Helper::Waiting waiting) {
    helper.openFile = -1;
    helper.task = {file, -1};
    helper.waiting = waiting;
    send(helper, {{key("op"), key("open")}}, work_[static_cast<std::size_t>(file)].source.fd());
  }

  // Hands each free helper its next step: a page of the file it holds
  // first (any other step costs an open), then measuring the next file while
  // few pages wait (so no helper idles at a file's end), then opening the
  // file of the next page.
  void dispatch() {
    nameInOrder();
    for (Helper& helper : helpers_) {
      if (idle(helper)) sendHeldPage(helper);
    }
    for (Helper& helper : helpers_) {
      if (!idle(helper) || sendHeldPage(helper)) continue;
      if (tasks_.size() + static_cast<std::size_t>(probing_) < helpers_.size()) {
        if (prepared_ < 0) prepared_ = prepareNext();
        if (prepared_ >= 0) {
          ++probing_;
          const int file = prepared_;
          prepared_ = -1;
          sendOpen(helper, file, Helper::Waiting::probe);
          continue;
        }
      }
      if (tasks_.empty()) continue;
      sendOpen(helper, fileToJoin(), Helper::Waiting::open);
    }
    std::erase_if(helpers_, [](const Helper& helper) { return helper.pid <= 0; });
  }

  // The file whose waiting pages have the fewest helpers to share them. A
  // helper's first page of a file costs several pages (the file is opened,
  // its fonts loaded), so helpers spread over the files rather than all
  // opening each in turn.
  int fileToJoin() const {
    std::map<int, std::size_t> waiting;
    for (const Task& task : tasks_) ++waiting[task.file];
    std::map<int, std::size_t> holders;
    for (const Helper& helper : helpers_) {
      if (helper.pid > 0 && !helper.ending && helper.openFile >= 0) ++holders[helper.openFile];
    }
    int best = tasks_.front().file;
    double bestShare = -1;
    for (const auto& [file, pages] : waiting) {
      const double share = static_cast<double>(pages) / static_cast<double>(holders[file] + 1);
      if (share > bestShare) {
        best = file;
        bestShare = share;
      }
    }
    return best;
  }

  // A waiting page of the file the helper holds, if any.
  bool sendHeldPage(Helper& helper) {
    if (helper.openFile < 0) return false;
    const auto task = std::find_if(tasks_.begin(), tasks_.end(),
                                   [&](const Task& t) { return t.file == helper.openFile; });
    if (task == tasks_.end()) return false;
    sendPage(helper, task);
    return true;
  }

  static bool idle(const Helper& helper) {
    return helper.pid > 0 && !helper.ending && helper.waiting == Helper::Waiting::nothing;
  }

  void sendPage(Helper& helper, std::deque<Task>::iterator waiting) {
    const Task task = *waiting;
    tasks_.erase(waiting);
    FileWork& file = work_[static_cast<std::size_t>(task.file)];
    const auto& region = std::get<PageRegion>(file.pages[static_cast<std::size_t>(task.page)]);
    helper.task = task;
    helper.target = pageImagePath(folder_.path(), file.name, task.page);
    helper.waiting = Helper::Waiting::page;
    send(helper, {{key("op"), key("page")},
                  {key("index"), task.page},
                  {key("left"), static_cast<qint64>(region.left)},
                  {key("top"), static_cast<qint64>(region.top)},
                  {key("width"), static_cast<qint64>(region.width)},
                  {key("height"), static_cast<qint64>(region.height)},
                  {key("fullWidth"), static_cast<qint64>(region.fullWidth)},
                  {key("fullHeight"), static_cast<qint64>(region.fullHeight)},
                  {key("name"), QString::fromStdString(
                                    std::filesystem::path(helper.target).filename().string())}});
  }

  // Reads and measures the next file; one that fails here is done at once,
  // one too large for the helpers waits for its turn to be made here. A
  // file is sealed only when its bytes fit beside those held already, so
  // the program's copies never pass the helpers' cap; otherwise it waits
  // for a file to end. Answers its place, or -1 when every file is begun or
  // the next one waits.
  int prepareNext() {
    using Admission = PageImageHelperMemory::Admission;
    while (nextFile_ < work_.size()) {
      FileWork& file = work_[nextFile_];
      std::error_code error;
      const auto size = std::filesystem::is_regular_file(file.result.file, error)
                            ? std::filesystem::file_size(file.result.file, error)
                            : 0;
      if (!error) {
        const Admission admission = memory_.admit(static_cast<std::size_t>(size), heldBytes());
        if (admission == Admission::wait) return -1;
        if (admission == Admission::here) {
          ++nextFile_;
          file.begun = true;
          file.here = true;
          file.bytes = static_cast<std::size_t>(size);
          continue;
        }
      }
      const std::size_t index = nextFile_++;
      file.begun = true;
      try {
        SealedFileCopy copy = SealedFileCopy::of(file.result.file);
        file.result.madeFrom = copy.identity();
        const rur_eridu::PageInfoResult info = copy.measure();
        file.bytes = copy.bytes();
        if (memory_.admit(file.bytes, 0) == Admission::here) {
          // It grew since it was measured: made here at its turn, like
          // any file too large for the helpers.
          file.here = true;
          continue;
        }
        file.source = std::move(copy);
        for (const rur_eridu::PageInfo& page : info.pages) {
          try {
            file.pages.emplace_back(checkedRegionOf(page));
          } catch (const PageImageFailure& e) {
            file.pages.emplace_back(e.problem());
          } catch (const std::exception& e) {
            file.pages.emplace_back(PageImageProblem{PageImageProblemKind::failed, {}, e.what()});
          }
        }
        return static_cast<int>(index);
      } catch (const PageImageFailure& e) {
        file.result.error = e.problem();
        finish(file);
      } catch (const std::exception& e) {
        file.result.error = PageImageProblem{PageImageProblemKind::failed, {}, e.what()};
        finish(file);
      }
    }
    return -1;
  }

  // The sealed bytes held now: those the program keeps for files under way,
  // and those a helper still maps (each file once).
  std::size_t heldBytes() const {
    std::size_t held = 0;
    for (std::size_t i = 0; i < work_.size(); ++i) {
      if (work_[i].source.held() || holdsFile(static_cast<int>(i))) held += work_[i].bytes;
    }
    return held;
  }

  bool holdsFile(int index) const {
    return std::any_of(helpers_.begin(), helpers_.end(), [&](const Helper& helper) {
      const bool opening =
          helper.waiting == Helper::Waiting::open || helper.waiting == Helper::Waiting::probe;
      return helper.pid > 0 && (helper.openFile == index || (opening && helper.task.file == index));
    });
  }

  void opened(Helper& helper, const QCborMap& answer) {
    FileWork& file = work_[static_cast<std::size_t>(helper.task.file)];
    const bool probe = helper.waiting == Helper::Waiting::probe;
    helper.waiting = Helper::Waiting::nothing;
    if (answer.value(key("op")).toString() == QLatin1String("refused")) {
      // The helper holds no file now (openFile stays -1).
      if (probe) {
        --probing_;
        if (answer.value(key("password")).toBool()) {
          file.result.error = PageImageProblem{PageImageProblemKind::needsPassword};
        } else {
          file.result.error = problemOf(answer.value(key("why")));
        }
        finish(file);
      } else {
        helper.waiting = Helper::Waiting::open;  // charged to the file
        fail(helper, PageImageProblem{PageImageProblemKind::helperReopenFailed});
      }
      return;
    }
    helper.openFile = helper.task.file;
    if (file.done) {
      // Ended while it opened (given up, say): nothing of it is wanted.
      if (probe) --probing_;
      letGo(helper);
      return;
    }
    if (!probe) return;
    --probing_;
    const qint64 count = answer.value(key("pages")).toInteger(-1);
    if (count < 0 || count > static_cast<qint64>(file.pages.size())) {
      file.result.error = count < 0 ? PageImageProblem{PageImageProblemKind::helperGarbage}
                                    : pageCountMismatch(file.pages.size(), static_cast<int>(count));
      finish(file);
      return;
    }
    // Pages the reader counts and the rasteriser does not have: each named.
    for (std::size_t i = static_cast<std::size_t>(count); i < file.pages.size(); ++i) {
      file.pages[i] = pageCountMismatch(file.pages.size(), static_cast<int>(count));
    }
    file.counted = true;
    nameInOrder();
  }

  // Names are given in the order of the files, as in this process, though
  // their first opens may answer in any order; a file's pages wait for its
  // name. A file too large for the helpers is made here at its turn, once
  // the files before it are told, so its line comes after theirs.
  void nameInOrder() {
    while (named_ < work_.size()) {
      FileWork& file = work_[named_];
      if (!file.done && !file.counted && !file.here) return;
      if (file.here && !file.done) {
        reportDone();
        if (reported_ < named_) return;
      }
      const int index = static_cast<int>(named_++);
      if (file.done) continue;  // failed before it was counted: no name
      if (file.here) {
        makeHere(file);
        continue;
      }
      file.name = names_.reserve(file.result.file);
      file.result.images.assign(file.pages.size(), "");
      for (int i = 0; i < static_cast<int>(file.pages.size()); ++i) {
        if (const auto* why =
                std::get_if<PageImageProblem>(&file.pages[static_cast<std::size_t>(i)])) {
          file.result.pageFailures.emplace_back(i, *why);
          answeredPage(file, index);
        } else {
          tasks_.push_back({index, i});
        }
      }
      if (file.pages.empty()) finish(file);
    }
  }

  void makeHere(FileWork& file) {
    if (calls_.onInProcess) {
      calls_.onInProcess(
          InProcessReason::tooLargeForHelpers,
          {PageImageProblemKind::tooLargeForHelpers,
           {static_cast<std::int64_t>(file.bytes), static_cast<std::int64_t>(memory_.filesRoom())},
           "",
           file.result.file});
    }
    const auto start = Clock::now();
    file.result = makePageImagesHere(file.result.file, file.result.place, folder_, names_, calls_);
    // The helpers' clocks did not run for them meanwhile.
    const auto spent = Clock::now() - start;
    for (Helper& helper : helpers_) helper.deadline += spent;
    finish(file);
  }

  void pageDone(Helper& helper, const QCborMap& answer) {
    FileWork& file = work_[static_cast<std::size_t>(helper.task.file)];
    const int page = helper.task.page;
    helper.waiting = Helper::Waiting::nothing;
    if (answer.value(key("index")).toInteger(-1) != page) {
      helper.waiting = Helper::Waiting::page;  // still owes its page
      fail(helper, PageImageProblem{PageImageProblemKind::helperGarbage});
      return;
    }
    if (answer.contains(key("error"))) {
      file.result.pageFailures.emplace_back(page, problemOf(answer.value(key("error"))));
    } else if (!pngOnDisk(helper.target)) {
      // Said done, yet no image is there.
      folder_.remove({helper.target});
      file.result.pageFailures.emplace_back(
          page, PageImageProblem{PageImageProblemKind::imageNotWritten, {}, "", helper.target});
    } else {
      file.result.images[static_cast<std::size_t>(page)] = helper.target;
    }
    answeredPage(file, helper.task.file);
  }

  void answeredPage(FileWork& file, int index) {
    ++file.answered;
    if (calls_.onPage) calls_.onPage(index, file.answered, static_cast<int>(file.pages.size()));
    if (file.answered == static_cast<int>(file.pages.size())) finish(file);
  }

  void finish(FileWork& file) {
    file.done = true;
    std::sort(file.result.pageFailures.begin(), file.result.pageFailures.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::sort(file.result.losses.begin(), file.result.losses.end(),
              [](const PageImageLoss& a, const PageImageLoss& b) { return a.pages < b.pages; });
    release(file);
  }

  // A file that ended lets go of its memory file: the program closes it and
  // the idle helpers that hold it unmap it (one still opening it does so
  // when it answers).
  void release(FileWork& file) {
    file.source.close();
    const int index = static_cast<int>(&file - work_.data());
    for (Helper& helper : helpers_) {
      if (idle(helper) && helper.openFile == index) letGo(helper);
    }
  }

  void letGo(Helper& helper) {
    helper.openFile = -1;
    if (!helper.channel->send({{key("op"), key("rest")}})) fail(helper, std::nullopt);
  }

  // A helper that is of no more use: what it owed is lost, it is ended and,
  // while the batch may, replaced. why: nullopt for "as its end tells": its
  // channel ended, so it is ending (or closed it and lives on); wait()
  // charges it once it has ended, or kills it past the start time limit.
  void fail(Helper& helper, std::optional<PageImageProblem> why) {
    if (helper.pid <= 0 || helper.ending) return;
    if (!why) {
      helper.ending = true;
      helper.channel->close();
#ifdef SYS_pidfd_open
      helper.pidfd = static_cast<int>(::syscall(SYS_pidfd_open, helper.pid, 0));
#endif
      helper.deadline = Clock::now() + settings_.startTimeLimit;
      return;
    }
    const pid_t pid = helper.pid;
    end(helper);
    charge(helper, pid, *why);
  }

  // How an ending helper ended, once it has; false while it runs on.
  bool ended(Helper& helper, Clock::time_point now) {
    int status = 0;
    PageImageProblem reason;
    const pid_t pid = helper.pid;
    const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    if (reaped == pid) {
      helper.pid = -1;
      reason = describeEnd(status);
    } else if (reaped < 0 && errno != EINTR) {
      helper.pid = -1;
      reason = PageImageProblem{PageImageProblemKind::helperEnded};
    } else if (now >= helper.deadline) {
      end(helper);
      reason = PageImageProblem{PageImageProblemKind::helperEnded};
    } else {
      return false;
    }
    end(helper);  // its channel and pidfd
    charge(helper, pid, reason);
    return true;
  }

  void charge(Helper& helper, pid_t pid, const PageImageProblem& reason) {
    int charged = -1;
    switch (helper.waiting) {
      case Helper::Waiting::page: {
        charged = helper.task.file;
        FileWork& file = work_[static_cast<std::size_t>(charged)];
        // It may have finished the image, or left its temporary file.
        removeUnfinished(helper.target, pid);
        file.result.losses.push_back({{helper.task.page}, reason});
        answeredPage(file, charged);
        break;
      }
      case Helper::Waiting::probe: {
        --probing_;
        charged = helper.task.file;
        FileWork& file = work_[static_cast<std::size_t>(charged)];
        file.result.error = reason;  // a file that ends its first helper is lost alone
        finish(file);
        break;
      }
      case Helper::Waiting::open:
        charged = helper.task.file;
        break;
      default:
        break;
    }
    helper.waiting = Helper::Waiting::nothing;
    helper.openFile = -1;
    if (losses_.lose(charged, reason, started_) && !work_[static_cast<std::size_t>(charged)].done) {
      giveUpFile(charged);
    }
  }

  // The pages of a file that keeps ending helpers are lost; the other files
  // go on.
  void giveUpFile(int index) {
    FileWork& file = work_[static_cast<std::size_t>(index)];
    std::vector<int> pages;
    for (auto task = tasks_.begin(); task != tasks_.end();) {
      if (task->file != index) {
        ++task;
        continue;
      }
      pages.push_back(task->page);
      task = tasks_.erase(task);
    }
    if (pages.empty()) return;
    file.result.losses.push_back({pages, losses_.fileEndsHelpers(index)});
    for (std::size_t i = 0; i < pages.size(); ++i) answeredPage(file, index);
  }

  bool workLeft() const {
    return !tasks_.empty() || probing_ > 0 || prepared_ >= 0 || nextFile_ < work_.size();
  }

  // A new helper for each one lost while there is work (see
  // PageImageHelperLosses).
  void replaceLost() {
    for (int starts = losses_.replacements(workLeft()); starts > 0; --starts) spawn();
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
      if (helper.waiting != Helper::Waiting::nothing && now >= helper.deadline) {
        const bool starting = helper.waiting == Helper::Waiting::hello;
        fail(helper, starting ? PageImageProblem{PageImageProblemKind::helperStartTimeout,
                                                 {settings_.startTimeLimit.count()}}
                              : PageImageProblem{PageImageProblemKind::helperTimeout,
                                                 {settings_.pageTimeLimit.count()}});
      }
    }
    std::erase_if(helpers_, [](const Helper& helper) { return helper.pid <= 0; });
  }

  void handleAnswers(Helper& helper) {
    // The program takes no descriptors from a helper: one that sends any
    // answers garbage, and what it sent is closed.
    if (helper.channel->hasFds()) {
      for (int fd = helper.channel->takeFd(); fd >= 0; fd = helper.channel->takeFd()) ::close(fd);
      fail(helper, PageImageProblem{PageImageProblemKind::helperGarbage});
      return;
    }
    while (helper.pid > 0 && !helper.ending) {
      std::optional<QCborMap> answer = helper.channel->next();
      if (!answer) break;
      const QString op = answer->value(key("op")).toString();
      if (helper.waiting == Helper::Waiting::hello && op == QLatin1String("hello") &&
          answer->value(key("version")).toInteger() == kPageImageHelperVersion) {
        helper.waiting = Helper::Waiting::nothing;
        started_ = true;
      } else if ((helper.waiting == Helper::Waiting::open ||
                  helper.waiting == Helper::Waiting::probe) &&
                 (op == QLatin1String("opened") || op == QLatin1String("refused"))) {
        opened(helper, *answer);
      } else if (helper.waiting == Helper::Waiting::page && op == QLatin1String("page")) {
        pageDone(helper, *answer);
      } else {
        fail(helper, PageImageProblem{PageImageProblemKind::helperGarbage});
      }
    }
    if (helper.pid > 0 && !helper.ending && helper.channel->garbage())
      fail(helper, PageImageProblem{PageImageProblemKind::helperGarbage});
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

  // Tells of the files that are done, in the order given.
  void reportDone() {
    while (reported_ < work_.size() && work_[reported_].done) {
      if (calls_.onFile) calls_.onFile(work_[reported_].result);
      ++reported_;
    }
  }

  HelperBatchResult cancel() {
    endInFlight();
    for (Helper& helper : helpers_) end(helper);
    helpers_.clear();
    HelperBatchResult made;
    for (FileWork& file : work_) {
      if (!file.begun) break;
      if (!file.done) file.result.cancelled = true;
      made.made.push_back(std::move(file.result));
    }
    return made;
  }

  const PageImageFolder& folder_;
  PageImageNames& names_;
  const PageImageCalls& calls_;
  int count_;
  PageImageHelperSettings settings_;
  std::size_t memoryCap_;
  PageImageHelperMemory memory_;
  PageImageHelperLosses losses_;
  std::vector<std::string> environment_;
  std::string program_;
  PageImageHelperPool::Loan loan_;
  std::vector<FileWork> work_;
  std::vector<Helper> helpers_;
  std::deque<Task> tasks_;
  std::size_t nextFile_ = 0;
  std::size_t reported_ = 0;
  int prepared_ = -1;      // measured, waiting for a helper to open it first
  int probing_ = 0;        // files being opened first
  std::size_t named_ = 0;  // the files before it are named or done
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
