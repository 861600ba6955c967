#include "page_images/sealed_file_copy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "page_images/page_image_failure.h"
#include "page_images/page_image_renderer.h"
#include "run/input_file.h"
#include "run/stoppable_read.h"

namespace ardentis {
namespace {

// While the program writes a file's bytes, no other process of its user may
// open its descriptors (/proc/<pid>/fd): a helper could reopen the memory
// file there and change it before it is sealed. Helpers also drop every
// capability at start, so being root does not reach past this. Copies on
// several threads (one left behind at a stop among them) share the mark:
// the last to end puts it back.
class NotReachable {
 public:
  NotReachable() {
    std::lock_guard lock(state().mutex);
    if (state().copies++ == 0) {
      state().was = ::prctl(PR_GET_DUMPABLE);
      ::prctl(PR_SET_DUMPABLE, 0);
    }
  }
  ~NotReachable() {
    std::lock_guard lock(state().mutex);
    if (--state().copies == 0 && state().was > 0) ::prctl(PR_SET_DUMPABLE, state().was);
  }
  NotReachable(const NotReachable&) = delete;
  NotReachable& operator=(const NotReachable&) = delete;

 private:
  struct State {
    std::mutex mutex;
    int copies = 0;
    int was = 0;
  };
  // Never destroyed: a copy left behind may end after the program's statics.
  static State& state() {
    static State* const held = new State;
    return *held;
  }
};

// Copies the rest of `from` into `to` a step at a time (stoppable_read.h)
// through a small buffer: the file's bytes are never held whole in this
// process's memory. False when a step failed or it was left behind.
bool copyInto(int from, int to, const ReadStep& step, const std::atomic<bool>& leftBehind) {
  std::vector<char> chunk(kReadStepBytes);
  for (;;) {
    if (leftBehind) return false;
    const ssize_t n = readOneStep(step, from, chunk.data(), chunk.size());
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, chunk.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

// What a copy made, until it is handed over: one left behind closes it.
struct Made {
  int fd = -1;
  std::size_t bytes = 0;
  FileIdentity identity;

  Made() = default;
  Made(const Made&) = delete;
  Made& operator=(const Made&) = delete;
  ~Made() {
    if (fd >= 0) ::close(fd);
  }
};

// The copy itself, also its open: on the caller's thread, or on its own one
// left behind at a stop.
void copyFile(const std::string& path, const ReadStep& step, const std::atomic<bool>& leftBehind,
              Made& made) {
  using Kind = PageImageProblemKind;
  // Looked at before anything opens it: opening a device or a pipe can
  // block or act.
  if (inputStateOf(path) == InputState::notRegular) throw PageImageFailure(Kind::notRegularFile);
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file < 0) throw PageImageFailure(errno == ENOENT ? Kind::fileNotFound : Kind::fileUnreadable);
  struct stat st {};
  const bool stated = ::fstat(file, &st) == 0;
  if (!stated || !S_ISREG(st.st_mode)) {
    ::close(file);
    throw PageImageFailure(stated ? Kind::notRegularFile : Kind::fileUnreadable);
  }
  {
    NotReachable unreachable;
    const int fd = ::memfd_create("ardentis-page-source", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
      const int error = errno;
      ::close(file);
      throw PageImageFailure(Kind::noMemoryFile, {}, std::strerror(error));
    }
    made.fd = fd;
    // What was copied is the version that stayed put while it was read.
    const std::optional<FileIdentity> before = identityOfOpen(file);
    const bool copied = before && copyInto(file, fd, step, leftBehind);
    const std::optional<FileIdentity> after = copied ? identityOfOpen(file) : std::nullopt;
    ::close(file);
    if (leftBehind) return;
    if (!copied || !after) throw PageImageFailure(Kind::fileUnreadable);
    made.identity = *after == *before ? *after : FileIdentity{};
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
      throw PageImageFailure(Kind::noMemoryFile, {}, std::strerror(errno));
    }
  }
  struct stat sealed {};
  ::fstat(made.fd, &sealed);
  made.bytes = static_cast<std::size_t>(sealed.st_size);
}

}  // namespace

SealedFileCopy SealedFileCopy::of(const std::string& path) {
  return std::move(*ofUnlessStopped(path, {}));
}

std::optional<SealedFileCopy> SealedFileCopy::ofUnlessStopped(const std::string& path,
                                                              const ReadSteps& steps) {
  auto made = std::make_shared<Made>();
  const bool done =
      unlessStopped(steps.stop, [made, path, step = steps.read](const std::atomic<bool>& behind) {
        copyFile(path, step, behind, *made);
      });
  if (!done) return std::nullopt;
  SealedFileCopy copy;
  copy.fd_ = std::exchange(made->fd, -1);
  copy.bytes_ = made->bytes;
  copy.identity_ = made->identity;
  return copy;
}

SealedFileCopy::SealedFileCopy(SealedFileCopy&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), bytes_(other.bytes_), identity_(other.identity_) {}

SealedFileCopy& SealedFileCopy::operator=(SealedFileCopy&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    bytes_ = other.bytes_;
    identity_ = other.identity_;
  }
  return *this;
}

SealedFileCopy::~SealedFileCopy() { close(); }

void SealedFileCopy::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

rur_eridu::PageInfoResult SealedFileCopy::measure() const {
  rur_eridu::PageInfoResult info;
  if (bytes_ == 0) {
    info = rur_eridu::readPageInfo(std::span<const std::uint8_t>());
  } else {
    void* mapped = ::mmap(nullptr, bytes_, PROT_READ, MAP_SHARED, fd_, 0);
    if (mapped == MAP_FAILED) {
      throw PageImageFailure(PageImageProblemKind::noMemoryFile, {}, std::strerror(errno));
    }
    try {
      info = rur_eridu::readPageInfo(
          std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(mapped), bytes_));
    } catch (...) {
      ::munmap(mapped, bytes_);
      throw;
    }
    ::munmap(mapped, bytes_);
  }
  checkPageInfo(info);
  return info;
}

}  // namespace ardentis
