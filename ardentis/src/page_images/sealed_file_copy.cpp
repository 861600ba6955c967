#include "page_images/sealed_file_copy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "page_images/page_image_failure.h"
#include "page_images/page_image_renderer.h"
#include "run/input_file.h"

namespace ardentis {
namespace {

// While the program writes a file's bytes, no other process of its user may
// open its descriptors (/proc/<pid>/fd): a helper could reopen the memory
// file there and change it before it is sealed. Helpers also drop every
// capability at start, so being root does not reach past this.
class NotReachable {
 public:
  NotReachable() : lock_(mutex()), was_(::prctl(PR_GET_DUMPABLE)) { ::prctl(PR_SET_DUMPABLE, 0); }
  ~NotReachable() {
    if (was_ > 0) ::prctl(PR_SET_DUMPABLE, was_);
  }
  NotReachable(const NotReachable&) = delete;
  NotReachable& operator=(const NotReachable&) = delete;

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  std::lock_guard<std::mutex> lock_;
  int was_;
};

// Copies the rest of `from` into `to` in the kernel, else through a small
// buffer: the file's bytes are never held whole in this process's memory.
bool copyInto(int from, int to, int& error) {
  for (;;) {
    const ssize_t n = ::sendfile(to, from, nullptr, std::size_t{1} << 30);
    if (n > 0) continue;
    if (n == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EINVAL && errno != ENOSYS) {
      error = errno;
      return false;
    }
    break;
  }
  std::vector<char> chunk(std::size_t{1} << 20);
  for (;;) {
    const ssize_t n = ::read(from, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(to, chunk.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        error = w < 0 ? errno : EIO;
        return false;
      }
      done += w;
    }
  }
}

}  // namespace

SealedFileCopy SealedFileCopy::of(const std::string& path) {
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
  SealedFileCopy copy;
  {
    NotReachable unreachable;
    copy.fd_ = ::memfd_create("ardentis-page-source", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (copy.fd_ < 0) {
      const int error = errno;
      ::close(file);
      throw PageImageFailure(Kind::noMemoryFile, {}, std::strerror(error));
    }
    // What was copied is the version that stayed put while it was read.
    const std::optional<FileIdentity> before = identityOfOpen(file);
    int error = 0;
    const bool copied = before && copyInto(file, copy.fd_, error);
    const std::optional<FileIdentity> after = copied ? identityOfOpen(file) : std::nullopt;
    ::close(file);
    if (!copied || !after) throw PageImageFailure(Kind::fileUnreadable);
    copy.identity_ = *after == *before ? *after : FileIdentity{};
    if (::fcntl(copy.fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) !=
        0) {
      throw PageImageFailure(Kind::noMemoryFile, {}, std::strerror(errno));
    }
  }
  struct stat sealed {};
  ::fstat(copy.fd_, &sealed);
  copy.bytes_ = static_cast<std::size_t>(sealed.st_size);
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
