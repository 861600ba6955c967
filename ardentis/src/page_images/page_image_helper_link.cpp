#include "page_images/page_image_helper_link.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCborMap>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "page_images/page_image_helper.h"
#include "pkg_core/file_output.h"

namespace ardentis {
namespace {

using Clock = std::chrono::steady_clock;
using Helper = PageImageHelperLink;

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

PageImageHelperAnswer answerOf(PageImageHelperAnswer::Kind kind,
                               std::optional<PageImageProblem> problem = std::nullopt,
                               qint64 pages = -1) {
  return {kind, pages, std::move(problem)};
}

}  // namespace

PageImageHelperLink::PageImageHelperLink(PageImageHelperProcess process,
                                         const PageImageHelperSettings& settings,
                                         const PageImageFolder& folder)
    : pid(process.pid),
      channel(std::move(process.channel)),
      waiting(process.greeted ? Waiting::nothing : Waiting::hello),
      deadline(process.started + settings.startTimeLimit),
      started(process.started),
      folder_(&folder),
      pageTimeLimit_(settings.pageTimeLimit),
      startTimeLimit_(settings.startTimeLimit) {}

int PageImageHelperLink::end() {
  PageImageHelperProcess process{pid, std::move(channel), false, started};
  const int status = endPageImageHelper(process);
  pid = -1;
  if (pidfd >= 0) ::close(pidfd);
  pidfd = -1;
  return status;
}

void PageImageHelperLink::channelEnded() {
  if (pid <= 0 || ending) return;
  ending = true;
  channel->close();
#ifdef SYS_pidfd_open
  pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#endif
  deadline = Clock::now() + startTimeLimit_;
}

std::optional<PageImageProblem> PageImageHelperLink::reap(Clock::time_point now) {
  int status = 0;
  PageImageProblem reason;
  const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
  if (reaped == pid) {
    pid = -1;
    reason = describeEnd(status);
  } else if (reaped < 0 && errno != EINTR) {
    pid = -1;
    reason = PageImageProblem{PageImageProblemKind::helperEnded};
  } else if (now >= deadline) {
    end();
    reason = PageImageProblem{PageImageProblemKind::helperEnded};
  } else {
    return std::nullopt;
  }
  end();  // its channel and pidfd
  return reason;
}

std::optional<PageImageProblem> PageImageHelperLink::overdue(Clock::time_point now) const {
  if (waiting == Waiting::nothing || now < deadline) return std::nullopt;
  const bool starting = waiting == Waiting::hello;
  return starting
             ? PageImageProblem{PageImageProblemKind::helperStartTimeout, {startTimeLimit_.count()}}
             : PageImageProblem{PageImageProblemKind::helperTimeout, {pageTimeLimit_.count()}};
}

void PageImageHelperLink::ask(const QCborMap& message, int fd) {
  deadline = Clock::now() + pageTimeLimit_;
  if (!channel->send(message, fd)) channelEnded();
}

// The helper lets go of the file it holds before it opens another, so it
// holds none until it says it opened this one.
void PageImageHelperLink::open(int file, Waiting why, int fd) {
  openFile = -1;
  task = {file, -1};
  waiting = why;
  ask({{key("op"), key("open")}}, fd);
}

void PageImageHelperLink::askPage(PageImageHelperTask page, const PageRegion& region,
                                  const std::string& image) {
  task = page;
  target = image;
  waiting = Waiting::page;
  ask({{key("op"), key("page")},
       {key("index"), page.page},
       {key("left"), static_cast<qint64>(region.left)},
       {key("top"), static_cast<qint64>(region.top)},
       {key("width"), static_cast<qint64>(region.width)},
       {key("height"), static_cast<qint64>(region.height)},
       {key("fullWidth"), static_cast<qint64>(region.fullWidth)},
       {key("fullHeight"), static_cast<qint64>(region.fullHeight)},
       {key("name"), QString::fromStdString(std::filesystem::path(target).filename().string())}});
}

void PageImageHelperLink::letGo() {
  openFile = -1;
  if (!channel->send({{key("op"), key("rest")}})) channelEnded();
}

std::optional<PageImageHelperAnswer> PageImageHelperLink::next() {
  using Kind = PageImageHelperAnswer::Kind;
  // The program takes no descriptors from a helper: one that sends any
  // answers garbage, and what it sent is closed.
  if (channel->hasFds()) {
    for (int fd = channel->takeFd(); fd >= 0; fd = channel->takeFd()) ::close(fd);
    return answerOf(Kind::garbage);
  }
  std::optional<QCborMap> answer = channel->next();
  if (!answer) {
    if (channel->garbage()) return answerOf(Kind::garbage);
    return std::nullopt;
  }
  const QString op = answer->value(key("op")).toString();
  const bool opening = waiting == Helper::Waiting::open || waiting == Helper::Waiting::probe;
  if (waiting == Helper::Waiting::hello && op == QLatin1String("hello") &&
      answer->value(key("version")).toInteger() == kPageImageHelperVersion) {
    return answerOf(Kind::hello);
  }
  if (opening && op == QLatin1String("opened")) {
    return answerOf(Kind::opened, std::nullopt, answer->value(key("pages")).toInteger(-1));
  }
  if (opening && op == QLatin1String("refused")) {
    if (answer->value(key("password")).toBool()) {
      return answerOf(Kind::refused, PageImageProblem{PageImageProblemKind::needsPassword});
    }
    return answerOf(Kind::refused, problemOf(answer->value(key("why"))));
  }
  if (waiting != Helper::Waiting::page || op != QLatin1String("page") ||
      answer->value(key("index")).toInteger(-1) != task.page) {
    return answerOf(Kind::garbage);
  }
  if (answer->contains(key("error"))) {
    return answerOf(Kind::page, problemOf(answer->value(key("error"))));
  }
  if (!pngOnDisk(target)) {
    // Said done, yet no image is there.
    folder_->remove({target});
    return answerOf(Kind::page,
                    PageImageProblem{PageImageProblemKind::imageNotWritten, {}, "", target});
  }
  return answerOf(Kind::page);
}

// pkg_core::FileOutput writes to a hidden temporary file first.
void PageImageHelperLink::removeUnfinished(pid_t endedPid) const {
  std::vector<std::string> gone{target};
  const std::string host = pkg_core::temporaryHost();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder_->path(), error)) {
    const auto name = pkg_core::temporaryNameOf(target, entry.path().filename().string());
    if (name && name->pid == endedPid && name->host == host) gone.push_back(entry.path());
  }
  folder_->remove(gone);
}

}  // namespace ardentis
