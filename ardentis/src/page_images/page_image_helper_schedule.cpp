#include "page_images/page_image_helper_schedule.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "page_images/page_image_failure.h"
#include "page_images/page_image_here.h"
#include "rur_eridu/page_info.h"

namespace ardentis {

using Clock = std::chrono::steady_clock;

PageImageHelperSchedule::PageImageHelperSchedule(const std::vector<std::string>& files,
                                                 const PageImageFolder& folder,
                                                 PageImageNames& names, const PageImageCalls& calls,
                                                 const PageImageHelperMemory& memory,
                                                 std::vector<PageImageHelperLink>& helpers)
    : folder_(folder), names_(names), calls_(calls), memory_(memory), helpers_(helpers) {
  work_.resize(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    work_[i].result.file = files[i];
    work_[i].result.place = i;
  }
}

std::optional<int> PageImageHelperSchedule::begin(int count) {
  prepared_ = prepareNext();
  if (prepared_ < 0) {
    nameInOrder();  // failed files and those made here only
    return std::nullopt;
  }
  const std::size_t firstPages = work_[static_cast<std::size_t>(prepared_)].pages.size();
  return nextFile_ < work_.size()
             ? count
             : static_cast<int>(std::min<std::size_t>(count, std::max<std::size_t>(firstPages, 1)));
}

void PageImageHelperSchedule::sendOpen(Helper& helper, int file, Helper::Waiting waiting) {
  helper.open(file, waiting, work_[static_cast<std::size_t>(file)].source.fd());
}

void PageImageHelperSchedule::dispatch() {
  nameInOrder();
  for (Helper& helper : helpers_) {
    if (helper.idle()) sendHeldPage(helper);
  }
  for (Helper& helper : helpers_) {
    if (!helper.idle() || sendHeldPage(helper)) continue;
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
int PageImageHelperSchedule::fileToJoin() const {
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
bool PageImageHelperSchedule::sendHeldPage(Helper& helper) {
  if (helper.openFile < 0) return false;
  const auto task = std::find_if(tasks_.begin(), tasks_.end(),
                                 [&](const Task& t) { return t.file == helper.openFile; });
  if (task == tasks_.end()) return false;
  sendPage(helper, task);
  return true;
}

void PageImageHelperSchedule::sendPage(Helper& helper, std::deque<Task>::iterator waiting) {
  const Task task = *waiting;
  tasks_.erase(waiting);
  FileWork& file = work_[static_cast<std::size_t>(task.file)];
  const auto& region = std::get<PageRegion>(file.pages[static_cast<std::size_t>(task.page)]);
  helper.askPage(task, region, pageImagePath(folder_.path(), file.name, task.page));
}

bool PageImageHelperSchedule::sizeOf(const std::string& path, std::uintmax_t& size,
                                     std::error_code& error) const {
  struct Found {
    std::uintmax_t size = 0;
    std::error_code error;
  };
  auto found = std::make_shared<Found>();
  const bool looked = unlessStopped(readStepsOf(calls_).stop, [found, path](const auto&) {
    found->size = std::filesystem::is_regular_file(path, found->error)
                      ? std::filesystem::file_size(path, found->error)
                      : 0;
  });
  size = found->size;
  error = found->error;
  return looked;
}

// Reads and measures the next file; one that fails here is done at once,
// one too large for the helpers waits for its turn to be made here. A
// file is sealed only when its bytes fit beside those held already, so
// the program's copies never pass the helpers' cap; otherwise it waits
// for a file to end. Answers its place, or -1 when every file is begun or
// the next one waits.
int PageImageHelperSchedule::prepareNext() {
  using Admission = PageImageHelperMemory::Admission;
  while (nextFile_ < work_.size()) {
    FileWork& file = work_[nextFile_];
    std::error_code error;
    std::uintmax_t size = 0;
    // Stopped while a share that hangs was asked: the batch ends.
    if (!sizeOf(file.result.file, size, error)) return -1;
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
      std::optional<SealedFileCopy> read =
          SealedFileCopy::ofUnlessStopped(file.result.file, readStepsOf(calls_));
      // Stopped while it was read: the batch ends with it cut short.
      if (!read) return -1;
      SealedFileCopy copy = std::move(*read);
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
std::size_t PageImageHelperSchedule::heldBytes() const {
  std::size_t held = 0;
  for (std::size_t i = 0; i < work_.size(); ++i) {
    if (work_[i].source.held() || holdsFile(static_cast<int>(i))) held += work_[i].bytes;
  }
  return held;
}

bool PageImageHelperSchedule::holdsFile(int index) const {
  return std::any_of(helpers_.begin(), helpers_.end(), [&](const Helper& helper) {
    const bool opening =
        helper.waiting == Helper::Waiting::open || helper.waiting == Helper::Waiting::probe;
    return helper.pid > 0 && (helper.openFile == index || (opening && helper.task.file == index));
  });
}

void PageImageHelperSchedule::opened(Helper& helper, const PageImageHelperAnswer& answer) {
  FileWork& file = work_[static_cast<std::size_t>(helper.task.file)];
  const bool probe = helper.waiting == Helper::Waiting::probe;
  helper.waiting = Helper::Waiting::nothing;
  if (answer.kind == PageImageHelperAnswer::Kind::refused) {
    // The helper holds no file now (openFile stays -1).
    if (probe) {
      --probing_;
      file.result.error = answer.problem;
      finish(file);
    }
    return;
  }
  helper.openFile = helper.task.file;
  if (file.done) {
    // Ended while it opened (given up, say): nothing of it is wanted.
    if (probe) --probing_;
    helper.letGo();
    return;
  }
  if (!probe) return;
  --probing_;
  const qint64 count = answer.pages;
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
void PageImageHelperSchedule::nameInOrder() {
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

void PageImageHelperSchedule::makeHere(FileWork& file) {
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

void PageImageHelperSchedule::pageDone(Helper& helper, const PageImageHelperAnswer& answer) {
  FileWork& file = work_[static_cast<std::size_t>(helper.task.file)];
  const int page = helper.task.page;
  helper.waiting = Helper::Waiting::nothing;
  if (answer.problem) {
    file.result.pageFailures.emplace_back(page, *answer.problem);
  } else {
    file.result.images[static_cast<std::size_t>(page)] = helper.target;
  }
  answeredPage(file, helper.task.file);
}

void PageImageHelperSchedule::answeredPage(FileWork& file, int index) {
  ++file.answered;
  if (calls_.onPage) calls_.onPage(index, file.answered, static_cast<int>(file.pages.size()));
  if (file.answered == static_cast<int>(file.pages.size())) finish(file);
}

void PageImageHelperSchedule::finish(FileWork& file) {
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
void PageImageHelperSchedule::release(FileWork& file) {
  file.source.close();
  const int index = static_cast<int>(&file - work_.data());
  for (Helper& helper : helpers_) {
    if (helper.idle() && helper.openFile == index) helper.letGo();
  }
}

int PageImageHelperSchedule::charge(Helper& helper, pid_t pid, const PageImageProblem& reason) {
  int charged = -1;
  switch (helper.waiting) {
    case Helper::Waiting::page: {
      charged = helper.task.file;
      FileWork& file = work_[static_cast<std::size_t>(charged)];
      // It may have finished the image, or left its temporary file.
      helper.removeUnfinished(pid);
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
  return charged;
}

void PageImageHelperSchedule::giveUpFile(int index, const PageImageProblem& why) {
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
  file.result.losses.push_back({pages, why});
  for (std::size_t i = 0; i < pages.size(); ++i) answeredPage(file, index);
}

void PageImageHelperSchedule::reportDone() {
  while (reported_ < work_.size() && work_[reported_].done) {
    if (calls_.onFile) calls_.onFile(work_[reported_].result);
    ++reported_;
  }
}

std::vector<PageImagesOfFile> PageImageHelperSchedule::answer() {
  reportDone();
  std::vector<PageImagesOfFile> made;
  made.reserve(work_.size());
  for (FileWork& file : work_) made.push_back(std::move(file.result));
  return made;
}

std::vector<PageImagesOfFile> PageImageHelperSchedule::givenUp() {
  std::vector<PageImagesOfFile> made;
  for (std::size_t i = 0; i < work_.size(); ++i) {
    if (i < reported_) {
      made.push_back(std::move(work_[i].result));
    } else {
      folder_.remove(work_[i].result.images);
    }
  }
  return made;
}

std::vector<PageImagesOfFile> PageImageHelperSchedule::stopped() {
  std::vector<PageImagesOfFile> made;
  for (FileWork& file : work_) {
    if (!file.begun) break;
    if (!file.done) file.result.cancelled = true;
    made.push_back(std::move(file.result));
  }
  return made;
}

void PageImageHelperSchedule::removeUnreported() const {
  for (const FileWork& file : work_) folder_.remove(file.result.images);
}

}  // namespace ardentis
