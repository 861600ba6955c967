/*
 * Replaces a file by way of a temporary neighbour whose name is the target's with a leading dot
 * and a random ending. A failed write, flush, close or rename goes through fail(), which removes
 * the neighbour before it throws.
 */
#include "safe_file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "pkg_core/file_extension.h"

namespace pkg_simple_runner {
namespace {

// The error arrives by value, so a change of errno by unlink cannot alter the report. An empty tmp
// means there is no file to remove.
[[noreturn]] void fail(int error, const std::string& tmp, const char* what) {
  if (!tmp.empty()) ::unlink(tmp.c_str());
  throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

void writeFileSafely(const std::string& path, const std::string& text) {
  const std::string name = pkg_core::FileExtension::getName(path);
  // The target's own folder, because rename cannot cross file systems.
  const std::string folder = pkg_core::FileExtension::parentOf(path);
  std::string pattern = pkg_core::FileExtension::withParent("." + name + ".XXXXXX", folder);
  // mkostemp writes the chosen name over the X's, so it needs a writable copy with a terminating
  // null.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkstemp opens with O_EXCL: nothing another user planted is followed.
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) fail(errno, {}, "cannot create a temporary file");
  const std::string tmp(buffer.data());
  // mkstemp makes the file private; a log or form file is an ordinary one.
  ::fchmod(fd, 0644);
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      // An interrupted write is repeated from the same offset; a short write moves the offset on
      // and the loop sends the rest.
      if (errno == EINTR) continue;
      // Saved first, as close may overwrite errno.
      const int error = errno;
      ::close(fd);
      fail(error, tmp, "cannot write");
    }
    written += static_cast<std::size_t>(n);
  }
  // Flushed before the rename, or a system crash could leave the final name on incomplete data.
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    fail(error, tmp, "cannot flush");
  }
  if (::close(fd) != 0) fail(errno, tmp, "cannot write");
  if (::rename(tmp.c_str(), path.c_str()) != 0) fail(errno, tmp, "cannot replace the file");
}

}  // namespace pkg_simple_runner
