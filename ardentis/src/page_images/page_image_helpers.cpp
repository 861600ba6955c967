// The program's side of the page-image helpers, in order:
//   spawn     helpers started without a shell, the channel their only input,
//             taken ready from the pool when it holds some;
//   prepare   each file read once here (regular files only), its pages
//             measured by the reader, its bytes sealed in memory for them;
//   probe     one helper opens the file first and counts its pages; then
//             every free helper takes the next page, so files overlap;
//   watch     a helper that dies, overruns its time, passes its memory or
//             answers garbage is ended; its page is named lost, a new
//             helper takes its place, and the batch goes on;
//   end       the helpers still of use go back to the pool; the rest are
//             ended and reaped.
#include "page_images/page_image_helpers.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCborMap>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <variant>

#include "page_images/page_image_channel.h"
#include "page_images/page_image_helper.h"
#include "page_images/page_image_helper_pool.h"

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

long residentBytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/statm");
  long size = 0, resident = 0;
  if (!(in >> size >> resident)) return 0;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// A file's bytes for the helpers: an anonymous memory file, sealed so no
// helper can change what the others read.
int sealedCopy(const std::vector<std::uint8_t>& bytes) {
  const int fd = ::memfd_create("ardentis-page-source", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) throw PageImageFailure(PageImageProblemKind::noMemoryFile, {}, std::strerror(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      throw PageImageFailure(PageImageProblemKind::noMemoryFile, {}, std::strerror(error));
    }
    done += static_cast<std::size_t>(n);
  }
  ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
  return fd;
}

struct FileWork {
  PageImagesOfFile result;
  std::string name;
  // Per page its region, or why it gets no image.
  std::vector<std::variant<PageRegion, PageImageProblem>> pages;
  int source = -1;  // the sealed bytes
  int answered = 0;
  bool begun = false;
  bool counted = false;  // its first open gave the rasteriser's page count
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
  int openFile = -1;
  Task task{-1, -1};
  std::string target;  // the image the page request writes
  Clock::time_point deadline;
  Clock::time_point started;
};

class HelperBatch {
 public:
  HelperBatch(const std::vector<std::string>& files, const PageImageFolder& folder,
              PageImageNames& names, const PageImageCalls& calls, int count)
      : folder_(folder),
        names_(names),
        calls_(calls),
        count_(count),
        settings_(calls.helpers),
        environment_(helperEnvironment()) {
    program_ = settings_.program.empty() ? findPageImageHelper() : settings_.program;
    work_.resize(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) work_[i].result.file = files[i];
  }

  ~HelperBatch() {
    for (Helper& helper : helpers_) end(helper);
    for (FileWork& file : work_) closeSource(file);
  }

  std::optional<std::vector<PageImagesOfFile>> run(PageImageProblem* whyNot) {
    if (program_.empty()) {
      if (whyNot)
        *whyNot = {PageImageProblemKind::helperNotInstalled, {}, "", kPageImageHelperProgram};
      return std::nullopt;
    }
    // The first file is measured first, so a short job starts only the
    // helpers it can use; more start as pages wait.
    prepared_ = prepareNext();
    if (prepared_ < 0) return answer();
    const std::size_t firstPages = work_[static_cast<std::size_t>(prepared_)].pages.size();
    const int wanted =
        nextFile_ < work_.size()
            ? count_
            : static_cast<int>(std::min<std::size_t>(count_, std::max<std::size_t>(firstPages, 1)));
    for (PageImageHelperProcess& process : PageImageHelperPool::shared().take(kind(), count_)) {
      started_ = started_ || process.greeted;
      helpers_.push_back(adopt(std::move(process)));
    }
    while (static_cast<int>(helpers_.size()) < wanted) {
      if (!spawn()) break;
    }
    if (helpers_.empty()) {
      if (whyNot) *whyNot = spawnFailure_;
      return std::nullopt;
    }
    restartsLeft_ = 2 * count_ + 8;
    while (!finished()) {
      if (calls_.cancel && calls_.cancel->load()) return cancel();
      dispatch();
      if (!started_ && helpers_.empty()) {
        if (whyNot) *whyNot = lastFailure_ ? *lastFailure_ : spawnFailure_;
        return std::nullopt;
      }
      replaceLost();
      grow();
      if (started_ && helpers_.empty()) abandonRest();
      wait();
      watchMemory();
      reportDone();
    }
    endAll();
    return answer();
  }

 private:
  bool finished() const { return reported_ == work_.size(); }

  std::vector<PageImagesOfFile> answer() {
    reportDone();
    std::vector<PageImagesOfFile> made;
    made.reserve(work_.size());
    for (FileWork& file : work_) made.push_back(std::move(file.result));
    return made;
  }

  // Another helper while pages wait for one, up to the batch's number.
  void grow() {
    if (!started_) return;
    std::size_t free = 0;
    for (const Helper& helper : helpers_) {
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
    auto process = PageImageHelperPool::shared().start(kind(), &spawnFailure_);
    if (!process) return false;
    helpers_.push_back(adopt(std::move(*process)));
    return true;
  }

  PageImageHelperKind kind() const {
    return {program_, folder_.path(), environment_, settings_.memoryCap};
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
    return status;
  }

  // The batch is done: the helpers of use wait in the pool for the next.
  void endAll() {
    std::vector<PageImageHelperProcess> kept;
    for (Helper& helper : helpers_) {
      const bool usable =
          helper.waiting == Helper::Waiting::nothing || helper.waiting == Helper::Waiting::hello;
      if (helper.pid <= 0 || !usable) {
        end(helper);
        continue;
      }
      kept.push_back({helper.pid, std::move(helper.channel),
                      helper.waiting == Helper::Waiting::nothing, helper.started});
      helper.pid = -1;
    }
    helpers_.clear();
    PageImageHelperPool::shared().give(kind(), std::move(kept), count_);
  }

  void send(Helper& helper, const QCborMap& message, int fd = -1) {
    helper.deadline = Clock::now() + settings_.pageTimeLimit;
    if (!helper.channel->send(message, fd)) fail(helper, std::nullopt);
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
          helper.task = {prepared_, -1};
          helper.waiting = Helper::Waiting::probe;
          prepared_ = -1;
          send(helper, {{key("op"), key("open")}},
               work_[static_cast<std::size_t>(helper.task.file)].source);
          continue;
        }
      }
      if (tasks_.empty()) continue;
      helper.task = {fileToJoin(), -1};
      helper.waiting = Helper::Waiting::open;
      send(helper, {{key("op"), key("open")}},
           work_[static_cast<std::size_t>(helper.task.file)].source);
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
      if (helper.pid > 0 && helper.openFile >= 0) ++holders[helper.openFile];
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
    return helper.pid > 0 && helper.waiting == Helper::Waiting::nothing;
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
                  {key("left"), region.left},
                  {key("top"), region.top},
                  {key("width"), region.width},
                  {key("height"), region.height},
                  {key("fullWidth"), region.fullWidth},
                  {key("fullHeight"), region.fullHeight},
                  {key("name"),
                   QString::fromStdString(file.name + "_" + std::to_string(task.page) + ".png")}});
  }

  // Reads and measures the next file; one that fails here is done at once.
  // Answers its place, or -1 when every file is begun.
  int prepareNext() {
    while (nextFile_ < work_.size()) {
      const std::size_t index = nextFile_++;
      FileWork& file = work_[index];
      file.begun = true;
      try {
        PageImageSource source = readPageImageSource(file.result.file);
        for (const rur_eridu::PageInfo& page : source.info.pages) {
          try {
            file.pages.emplace_back(checkedRegionOf(page));
          } catch (const PageImageFailure& e) {
            file.pages.emplace_back(e.problem());
          } catch (const std::exception& e) {
            file.pages.emplace_back(PageImageProblem{PageImageProblemKind::failed, {}, e.what()});
          }
        }
        file.source = sealedCopy(source.bytes);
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

  void opened(Helper& helper, const QCborMap& answer) {
    FileWork& file = work_[static_cast<std::size_t>(helper.task.file)];
    const bool probe = helper.waiting == Helper::Waiting::probe;
    helper.waiting = Helper::Waiting::nothing;
    if (answer.value(key("op")).toString() == QLatin1String("refused")) {
      if (probe) {
        --probing_;
        if (answer.value(key("password")).toBool()) {
          file.result.error = PageImageProblem{PageImageProblemKind::needsPassword};
        } else {
          file.result.error = problemOf(answer.value(key("why")));
        }
        finish(file);
      } else {
        fail(helper, PageImageProblem{PageImageProblemKind::helperReopenFailed});
      }
      return;
    }
    helper.openFile = helper.task.file;
    if (!probe) return;
    --probing_;
    const qint64 count = answer.value(key("pages")).toInteger(-1);
    if (count < 0 || count > static_cast<qint64>(file.pages.size())) {
      file.result.error = count < 0 ? PageImageProblem{PageImageProblemKind::helperGarbage}
                                    : pageCountMismatch(file.pages.size(), static_cast<int>(count));
      finish(file);
      return;
    }
    file.pages.resize(static_cast<std::size_t>(count));
    file.counted = true;
    nameInOrder();
  }

  // Names are given in the order of the files, as in this process, though
  // their first opens may answer in any order; a file's pages wait for its
  // name.
  void nameInOrder() {
    while (named_ < work_.size()) {
      FileWork& file = work_[named_];
      if (!file.done && !file.counted) return;
      const int index = static_cast<int>(named_++);
      if (file.done) continue;  // failed before it was counted: no name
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
    closeSource(file);
  }

  void closeSource(FileWork& file) {
    if (file.source >= 0) ::close(file.source);
    file.source = -1;
  }

  // A helper that is of no more use: what it owed is lost, it is ended and,
  // while the batch may, replaced. why: nullopt for "as its end tells".
  void fail(Helper& helper, std::optional<PageImageProblem> why) {
    if (helper.pid <= 0) return;
    const int status = end(helper);
    const PageImageProblem reason = why ? *why : describeEnd(status);
    lastFailure_ = reason;
    switch (helper.waiting) {
      case Helper::Waiting::page: {
        FileWork& file = work_[static_cast<std::size_t>(helper.task.file)];
        // It may have finished the image before it was ended.
        folder_.remove({helper.target});
        file.result.losses.push_back({{helper.task.page}, reason});
        answeredPage(file, helper.task.file);
        break;
      }
      case Helper::Waiting::probe: {
        --probing_;
        FileWork& file = work_[static_cast<std::size_t>(helper.task.file)];
        file.result.error = reason;
        finish(file);
        break;
      }
      default:
        break;
    }
    helper.waiting = Helper::Waiting::nothing;
    if (started_) ++lost_;
  }

  bool workLeft() const {
    return !tasks_.empty() || probing_ > 0 || prepared_ >= 0 || nextFile_ < work_.size();
  }

  // A new helper for each one lost, while there is work and the batch's
  // allowance of restarts lasts (a file that crashes every page must not
  // spawn helpers without end).
  void replaceLost() {
    while (lost_ > 0) {
      --lost_;
      if (!workLeft()) continue;
      while (restartsLeft_ > 0) {
        --restartsLeft_;
        if (spawn()) break;
      }
    }
  }

  // No helper is left to take the remaining pages.
  void abandonRest() {
    PageImageProblem why{PageImageProblemKind::noHelperLeft};
    if (lastFailure_) why.cause = std::make_shared<const PageImageProblem>(*lastFailure_);
    std::map<int, std::vector<int>> lost;
    for (const Task& task : tasks_) lost[task.file].push_back(task.page);
    tasks_.clear();
    for (auto& [index, pages] : lost) {
      FileWork& file = work_[static_cast<std::size_t>(index)];
      file.result.losses.push_back({pages, why});
      for (std::size_t i = 0; i < pages.size(); ++i) answeredPage(file, index);
    }
    if (prepared_ >= 0) {
      FileWork& file = work_[static_cast<std::size_t>(prepared_)];
      file.result.error = why;
      finish(file);
      prepared_ = -1;
    }
    while (nextFile_ < work_.size()) {
      FileWork& file = work_[nextFile_++];
      file.begun = true;
      file.result.error = why;
      finish(file);
    }
  }

  void wait() {
    std::vector<pollfd> fds;
    auto soonest = Clock::now() + std::chrono::milliseconds(100);  // the cancel flag and memory
    for (const Helper& helper : helpers_) {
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
    while (helper.pid > 0) {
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
    if (helper.pid > 0 && helper.channel->garbage())
      fail(helper, PageImageProblem{PageImageProblemKind::helperGarbage});
  }

  void watchMemory() {
    const auto now = Clock::now();
    if (now < nextMemoryCheck_) return;
    nextMemoryCheck_ = now + std::chrono::milliseconds(200);
    for (Helper& helper : helpers_) {
      if (helper.pid <= 0) continue;
      if (static_cast<std::size_t>(residentBytes(helper.pid)) > settings_.memoryCap) {
        fail(helper, PageImageProblem{PageImageProblemKind::helperMemory,
                                      {static_cast<std::int64_t>(settings_.memoryCap >> 20)}});
      }
    }
    std::erase_if(helpers_, [](const Helper& helper) { return helper.pid <= 0; });
  }

  // Tells of the files that are done, in the order given.
  void reportDone() {
    while (reported_ < work_.size() && work_[reported_].done) {
      if (calls_.onFile) calls_.onFile(work_[reported_].result);
      ++reported_;
    }
  }

  std::optional<std::vector<PageImagesOfFile>> cancel() {
    std::vector<std::string> inFlight;
    for (Helper& helper : helpers_) {
      if (helper.waiting == Helper::Waiting::page) inFlight.push_back(helper.target);
      end(helper);
    }
    helpers_.clear();
    folder_.remove(inFlight);
    std::vector<PageImagesOfFile> made;
    for (FileWork& file : work_) {
      if (!file.begun) break;
      if (!file.done) file.result.cancelled = true;
      made.push_back(std::move(file.result));
    }
    return made;
  }

  const PageImageFolder& folder_;
  PageImageNames& names_;
  const PageImageCalls& calls_;
  int count_;
  PageImageHelperSettings settings_;
  std::vector<std::string> environment_;
  std::string program_;
  std::vector<FileWork> work_;
  std::vector<Helper> helpers_;
  std::deque<Task> tasks_;
  std::size_t nextFile_ = 0;
  std::size_t reported_ = 0;
  int prepared_ = -1;      // measured, waiting for a helper to open it first
  int probing_ = 0;        // files being opened first
  std::size_t named_ = 0;  // the files before it are named or done
  bool started_ = false;
  int restartsLeft_ = 0;
  int lost_ = 0;
  PageImageProblem spawnFailure_;
  std::optional<PageImageProblem> lastFailure_;
  Clock::time_point nextMemoryCheck_{};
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
      {program, folder.path(), helperEnvironment(), settings.memoryCap}, count);
}

std::optional<std::vector<PageImagesOfFile>> makePageImagesInHelpers(
    const std::vector<std::string>& files, const PageImageFolder& folder, PageImageNames& names,
    const PageImageCalls& calls, int count, PageImageProblem* whyNot) {
  HelperBatch batch(files, folder, names, calls, count);
  return batch.run(whyNot);
}

}  // namespace ardentis
