#include "run/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>

namespace ardentis {
namespace {

FileIdentity identityOfStat(const struct stat& st) {
  FileIdentity identity;
  identity.size = static_cast<std::uintmax_t>(st.st_size);
  identity.modified =
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.inode = static_cast<std::uint64_t>(st.st_ino);
  identity.changed =
      static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return identity;
}

}  // namespace

InputState inputStateOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? InputState::missing : InputState::unreadable;
  }
  return S_ISREG(st.st_mode) ? InputState::regular : InputState::notRegular;
}

bool isDanglingLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
         inputStateOf(path) == InputState::missing;
}

std::optional<FileIdentity> identityOf(const std::string& path, InputState* state) {
  struct stat st {};
  InputState found = InputState::regular;
  if (::stat(path.c_str(), &st) != 0) {
    found = errno == ENOENT || errno == ENOTDIR ? InputState::missing : InputState::unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    found = InputState::notRegular;
  }
  if (state != nullptr) *state = found;
  if (found != InputState::regular) return std::nullopt;
  return identityOfStat(st);
}

bool identityUnlessStopped(const std::string& path, const std::function<bool()>& stop,
                           std::optional<FileIdentity>& identity, InputState& state) {
  struct Found {
    std::optional<FileIdentity> identity;
    InputState state = InputState::missing;
  };
  auto found = std::make_shared<Found>();
  if (!unlessStopped(stop, [found, path](const std::atomic<bool>&) {
        found->identity = identityOf(path, &found->state);
      })) {
    return false;
  }
  identity = found->identity;
  state = found->state;
  return true;
}

std::optional<FileIdentity> identityOfOpen(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return identityOfStat(st);
}

namespace {

struct WholeRead {
  InputState state = InputState::unreadable;
  std::vector<std::uint8_t> bytes;
  FileIdentity read;
};

// Also looked up and opened here: a stat or an open on a share that hangs
// is no less a wait.
void readWhole(const std::string& path, const ReadStep& step, const std::atomic<bool>& leftBehind,
               WholeRead& out) {
  // Looked at before anything opens it: opening a device or a pipe can
  // block or act.
  if (inputStateOf(path) == InputState::notRegular) {
    out.state = InputState::notRegular;
    return;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    out.state = errno == ENOENT ? InputState::missing : InputState::unreadable;
    return;
  }
  struct stat st {};
  const bool stated = ::fstat(fd, &st) == 0;
  if (!stated || !S_ISREG(st.st_mode)) {
    out.state = stated ? InputState::notRegular : InputState::unreadable;
    ::close(fd);
    return;
  }
  std::vector<std::uint8_t>& bytes = out.bytes;
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  // A small file needs no larger buffer than itself (and a look at its end).
  std::vector<std::uint8_t> chunk(
      std::min(kReadStepBytes, static_cast<std::size_t>(st.st_size) + 1));
  for (;;) {
    if (leftBehind) {
      ::close(fd);
      bytes.clear();
      return;
    }
    const ssize_t n = readOneStep(step, fd, chunk.data(), chunk.size());
    if (n < 0) {
      ::close(fd);
      bytes.clear();
      return;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
  }
  // A file written in place while it was read is no one version: it answers
  // an identity no file has (inode 0).
  struct stat after {};
  const bool same = ::fstat(fd, &after) == 0 && identityOfStat(after) == identityOfStat(st);
  out.read = same ? identityOfStat(st) : FileIdentity{};
  ::close(fd);
  out.state = InputState::regular;
}

}  // namespace

InputState readInputFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                         FileIdentity* read) {
  return *readInputFileUnlessStopped(path, bytes, read, {});
}

std::optional<InputState> readInputFileUnlessStopped(const std::string& path,
                                                     std::vector<std::uint8_t>& bytes,
                                                     FileIdentity* read, const ReadSteps& steps) {
  auto whole = std::make_shared<WholeRead>();
  // Read on this thread, the caller's buffer is filled, its room kept from
  // file to file; a read that may be left behind fills one of its own.
  if (!steps.stop) whole->bytes.swap(bytes);
  bytes.clear();
  const bool done = unlessStopped(
      steps.stop, [whole, path, step = steps.read](const std::atomic<bool>& leftBehind) {
        readWhole(path, step, leftBehind, *whole);
      });
  if (!done) return std::nullopt;
  bytes.swap(whole->bytes);
  if (whole->state != InputState::regular) {
    bytes.clear();
    return whole->state;
  }
  if (read != nullptr) *read = whole->read;
  return InputState::regular;
}

}  // namespace ardentis
