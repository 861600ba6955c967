// libardentis-slow-read.so: an LD_PRELOAD shim that makes the files under a
// folder read as from a slow share. Every read, pread, sendfile and
// copy_file_range of a regular file under ARDENTIS_SLOW_READ_UNDER returns at
// most 64 KiB and first sleeps ARDENTIS_SLOW_READ_MS (50) milliseconds:
// about 1.3 MB/s. Other files read as usual. For timing ends by hand
// (tools/signal-drive); no test uses it.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum { kStep = 64 * 1024 };

static int slowFd(int fd) {
  const char* under = getenv("ARDENTIS_SLOW_READ_UNDER");
  if (under == NULL || *under == 0) return 0;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  char link[64];
  char path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = 0;
  return strncmp(path, under, strlen(under)) == 0;
}

static size_t slowDown(int fd, size_t count) {
  if (!slowFd(fd)) return count;
  const char* ms = getenv("ARDENTIS_SLOW_READ_MS");
  const long wait = ms ? atol(ms) : 50;
  struct timespec pause = {wait / 1000, (wait % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0) {
  }
  return count < kStep ? count : kStep;
}

#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

ssize_t read(int fd, void* buf, size_t count) { return NEXT(read)(fd, buf, slowDown(fd, count)); }

ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
  return NEXT(pread)(fd, buf, slowDown(fd, count), offset);
}

ssize_t pread64(int fd, void* buf, size_t count, off64_t offset) {
  return NEXT(pread64)(fd, buf, slowDown(fd, count), offset);
}

ssize_t sendfile(int out, int in, off_t* offset, size_t count) {
  return NEXT(sendfile)(out, in, offset, slowDown(in, count));
}

ssize_t sendfile64(int out, int in, off64_t* offset, size_t count) {
  return NEXT(sendfile64)(out, in, offset, slowDown(in, count));
}

ssize_t copy_file_range(int in, off64_t* inOffset, int out, off64_t* outOffset, size_t count,
                        unsigned int flags) {
  return NEXT(copy_file_range)(in, inOffset, out, outOffset, slowDown(in, count), flags);
}
