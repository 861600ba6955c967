#pragma once

// A file's bytes for the page-image helpers: copied a step at a time (never
// held whole in this process's memory) into an anonymous memory file that is
// sealed before any helper can reach it, so no helper can change what the
// others read, and the program measures the very bytes they read. Each
// helper maps it read-only: the file is in memory once, however many
// helpers take its pages.

#include <cstddef>
#include <optional>
#include <string>

#include "run/input_file.h"
#include "run/stoppable_read.h"
#include "rur_eridu/page_info.h"

namespace ardentis {

class SealedFileCopy {
 public:
  // Copies the regular file at `path`. Throws PageImageFailure when it is
  // no regular file (a device or a pipe is refused before it is opened),
  // cannot be read, or no memory file can be made.
  static SealedFileCopy of(const std::string& path);
  // The same in steps (run/stoppable_read.h): none when `steps.stop` said so
  // first; the copy in hand is then left to end on its own and let go.
  static std::optional<SealedFileCopy> ofUnlessStopped(const std::string& path,
                                                       const ReadSteps& steps);

  SealedFileCopy() = default;
  SealedFileCopy(SealedFileCopy&& other) noexcept;
  SealedFileCopy& operator=(SealedFileCopy&& other) noexcept;
  SealedFileCopy(const SealedFileCopy&) = delete;
  SealedFileCopy& operator=(const SealedFileCopy&) = delete;
  ~SealedFileCopy();

  // The reader's view of the sealed bytes. Throws PageImageFailure when the
  // file cannot be made (checkPageInfo) or not be mapped.
  rur_eridu::PageInfoResult measure() const;

  // The memory file, for the helpers; -1 once let go.
  int fd() const { return fd_; }
  bool held() const { return fd_ >= 0; }
  std::size_t bytes() const { return bytes_; }
  // The version copied, taken from the descriptor read (inode 0 when the
  // file was written while it was copied).
  const FileIdentity& identity() const { return identity_; }
  // The program lets go of its copy; helpers that map it keep their mapping.
  void close();

 private:
  int fd_ = -1;
  std::size_t bytes_ = 0;
  FileIdentity identity_;
};

}  // namespace ardentis
