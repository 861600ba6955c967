#pragma once

// Marks a folder as chattr does (+a append-only: files can be made there,
// none renamed or removed; +i immutable), for tests of writes the file system
// refuses. Shared by the tests of every package that writes files.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace pkg_core::test_support {

// Sets or clears `mark` (FS_APPEND_FL, FS_IMMUTABLE_FL) on `folder`. Needs
// the right to (root) and a file system that has the mark; false when either
// is missing.
inline bool setMark(const std::string& folder, int mark, bool on) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | mark) : (flags & ~mark);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace pkg_core::test_support
