#include "run/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

std::optional<FileIdentity> identityOfOpen(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return identityOfStat(st);
}

InputState readInputFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                         FileIdentity* read) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? InputState::missing : InputState::unreadable;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return InputState::unreadable;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return InputState::notRegular;
  }
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      bytes.clear();
      return InputState::unreadable;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  if (read != nullptr) {
    // A file written in place while it was read is no one version: it
    // answers an identity no file has (inode 0).
    struct stat after {};
    const bool same = ::fstat(fd, &after) == 0 && identityOfStat(after) == identityOfStat(st);
    *read = same ? identityOfStat(st) : FileIdentity{};
  }
  ::close(fd);
  return InputState::regular;
}

}  // namespace ardentis
