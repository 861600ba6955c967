/*
 * Writes a file by way of a hidden part file in the same folder: bytes pass through a buffer into
 * the part, and commit renames it over the target, which keeps its old content until then. The
 * part's name carries a host tag, a pid and a counter, so a later durable output can tell which
 * parts were left by processes that have ended and remove them. A FileOutput takes writes until
 * its one commit; destroyed without it, it removes its part. folderWriteProblem tries the same
 * steps on a probe file and reports the first that fails.
 */
#include "pkg_core/file_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <stdexcept>

namespace pkg_core {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
// Shared by all outputs of the process, so two of them on the same target get different numbers.
std::atomic<unsigned> gTemporaryCounter{0};

bool digitsOnly(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

template <class T>
bool numberOf(std::string_view text, T& value) {
  // from_chars takes a leading minus for signed types, so digits are checked first. A number too
  // large for T fails through the error code.
  if (!digitsOnly(text)) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Whether a process of that id may run here. A pid that runs is taken to be
// the writer, though it may be another program by now: its part stays.
bool mayRun(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

}  // namespace

std::string temporaryHost() {
  // gethostname may leave a cut-off name without a terminator; the zeroed array and the size less
  // one keep a zero at the end.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) name[0] = 0;
  // FNV-1a: eight hex digits whatever the name's length or characters.
  std::uint32_t hash = 2166136261u;
  for (const char* c = name; *c != 0; ++c) {
    hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tag(8, '0');
  // Fills from the last digit back, four bits at a time, so leading zeros stay: 0x00a1b2c3 becomes
  // "00a1b2c3".
  for (int i = 7; i >= 0; --i, hash >>= 4) tag[static_cast<std::size_t>(i)] = kHex[hash & 15];
  return tag;
}

// For "/out/a.pdf", host "0123abcd", pid 42 and number 7 this gives
// "/out/.a.pdf.0123abcd.42.7.part". The part stays in the target's folder because rename cannot
// cross file systems. temporaryNameOf reads this format back, so the two must change together.
std::string temporaryNameFor(const std::string& target, const TemporaryName& name) {
  const std::filesystem::path path(target);
  return (path.parent_path() /
          ("." + path.filename().string() + "." + name.host + "." + std::to_string(name.pid) + "." +
           std::to_string(name.number) + ".part"))
      .string();
}

std::optional<TemporaryName> temporaryNameOf(const std::string& target,
                                             const std::string& fileName) {
  const std::string prefix = "." + std::filesystem::path(target).filename().string() + ".";
  constexpr std::string_view kEnd = ".part";
  // The length check comes first: it keeps the subtraction below from wrapping when prefix and
  // suffix would overlap, and demands something between them.
  if (fileName.size() <= prefix.size() + kEnd.size() || !fileName.starts_with(prefix) ||
      !fileName.ends_with(kEnd)) {
    return std::nullopt;
  }
  // "<host>.<pid>.<n>": the host holds no dot, so a longer target's part
  // (".a.pdf.x.pdf.<host>...") never reads as one of "a.pdf".
  const std::string_view rest = std::string_view(fileName).substr(
      prefix.size(), fileName.size() - prefix.size() - kEnd.size());
  const std::size_t first = rest.find('.');
  // Handing npos on avoids first + 1, which would wrap to 0 and search from the start again.
  const std::size_t second = first == std::string_view::npos ? first : rest.find('.', first + 1);
  if (first == 0 || second == std::string_view::npos ||
      rest.find('.', second + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  TemporaryName name;
  name.host = std::string(rest.substr(0, first));
  if (!numberOf(rest.substr(first + 1, second - first - 1), name.pid) || name.pid <= 0 ||
      !numberOf(rest.substr(second + 1), name.number)) {
    return std::nullopt;
  }
  return name;
}

// Best effort: a folder that cannot be opened gives 0 and no error. A part goes only if it is
// named for this target, carries this computer's tag, belongs to a process that has ended and is a
// regular file of the effective user.
int removeLeftoverTemporaries(const std::string& target) {
  const std::filesystem::path parent = std::filesystem::path(target).parent_path();
  const int folder =
      ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return 0;
  DIR* entries = ::fdopendir(folder);
  // fdopendir takes over the descriptor only when it succeeds, so here it is still ours to close.
  if (entries == nullptr) {
    ::close(folder);
    return 0;
  }
  const std::string host = temporaryHost();
  const uid_t user = ::geteuid();
  int removed = 0;
  while (const dirent* entry = ::readdir(entries)) {
    const std::optional<TemporaryName> name = temporaryNameOf(target, entry->d_name);
    // A pid means something only on the computer that gave it out, so parts with another host tag
    // are left alone.
    if (!name || name->host != host || mayRun(name->pid)) continue;
    // Looked at and removed by name inside the folder opened once: a link
    // is neither followed nor removed, nor anything this program did not make.
    struct stat st {};
    if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != user) {
      continue;
    }
    if (::unlinkat(folder, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(entries);  // closes `folder` too
  return removed;
}

FileOutput::FileOutput(std::string target, unsigned mode, bool durable)
    : target_(std::move(target)), durable_(durable) {
  if (durable_) removeLeftoverTemporaries(target_);
  // Unique per computer, process and call, so two writers never share one,
  // also on a share written from several computers.
  TemporaryName name{temporaryHost(), ::getpid(), 0};
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    name.number = gTemporaryCounter.fetch_add(1);
    temporary_ = temporaryNameFor(target_, name);
    // O_EXCL makes a name already in use fail with EEXIST instead of opening what is there; the
    // loop then takes the next number. Other errors end it at once.
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 static_cast<mode_t>(mode));
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error = errno;
    temporary_.clear();
    fail(FileOutputStep::create, error);
  }
  buffer_.reserve(kBufferSize);
}

// Covers outputs never committed and those whose commit threw. The part is discarded before the
// descriptor is closed, as discardTemporary may need it to truncate.
FileOutput::~FileOutput() {
  if (!committed_) discardTemporary();
  if (fd_ >= 0) ::close(fd_);
}

void FileOutput::discardTemporary() {
  if (temporary_.empty()) return;
  if (::unlink(temporary_.c_str()) != 0 && errno != ENOENT) {
    // Append-only or create-only folders: what was written is not left there.
    const int fd = fd_ >= 0 ? fd_ : ::open(temporary_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    // After a failed rename, commit has already closed fd_, which is why the part may have been
    // opened again by name.
    if (fd >= 0) {
      [[maybe_unused]] const int truncated = ::ftruncate(fd, 0);
      // Closes only a descriptor opened here; fd_ is left to the destructor.
      if (fd != fd_) ::close(fd);
    }
  }
  // Makes a second call do nothing, as when the destructor runs after commit has already discarded
  // the part.
  temporary_.clear();
}

void FileOutput::fail(FileOutputStep step, int error) {
  const char* what = step == FileOutputStep::create    ? "cannot create a file beside it"
                     : step == FileOutputStep::write   ? "cannot write"
                     : step == FileOutputStep::replace ? "cannot replace"
                                                       : "cannot remove";
  throw FileOutputError(error, step, target_ + ": " + what);
}

void FileOutput::flushBuffer() {
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from `done`; a call interrupted by
  // a signal is repeated.
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      buffer_.clear();
      fail(FileOutputStep::write, error);
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void FileOutput::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0 || committed_) throw std::logic_error("FileOutput used after commit");
  // Flushing what is held first keeps the bytes in order. With 60000 held, 6000 more would make
  // 66000, above 65536, so the 60000 go out and the 6000 are then buffered.
  if (buffer_.size() + bytes.size() > kBufferSize) flushBuffer();
  if (bytes.size() >= kBufferSize) {
    buffer_.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    flushBuffer();
  } else {
    buffer_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
}

void FileOutput::write(std::string_view text) {
  write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                      text.size()));
}

// The order matters: flush, sync, close, rename. Without the sync before the rename, a power cut
// could leave the target's name on missing content, and some file systems, such as NFS, report a
// write error only at close.
void FileOutput::commit() {
  if (fd_ < 0 || committed_) throw std::logic_error("FileOutput committed twice");
  flushBuffer();
  if (durable_ && ::fsync(fd_) != 0) fail(FileOutputStep::write, errno);
  const int closed = ::close(fd_);
  // Reset before the result is looked at: Linux frees the descriptor even when close fails, and
  // the destructor must not close that number again.
  fd_ = -1;
  if (closed != 0) fail(FileOutputStep::write, errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    discardTemporary();
    fail(FileOutputStep::replace, error);
  }
  // Set last, so a throw from any step above still leaves the destructor to deal with the part.
  committed_ = true;
}

namespace {

// The folder's attributes as the file system keeps them (chattr), 0 where
// it keeps none.
int folderAttributes(const char* folder) {
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  int flags = 0;
  if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) flags = 0;
  ::close(fd);
  return flags;
}

}  // namespace

// Returns nullopt when every step worked, else the step and its errno. An empty member of `calls`
// falls back to the real operation.
std::optional<FolderWriteProblem> folderWriteProblem(const std::string& folder,
                                                     const FolderWriteCalls& calls) {
  using Step = FileOutputStep;
  const auto renameFile = calls.rename ? calls.rename : [](const char* from, const char* to) {
    return ::rename(from, to);
  };
  const auto unlinkFile =
      calls.unlink ? calls.unlink : [](const char* path) { return ::unlink(path); };
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return FolderWriteProblem{Step::create, errno};
  if (!S_ISDIR(st.st_mode)) return FolderWriteProblem{Step::create, ENOTDIR};
  // Asked before the probe is made, since an append-only folder would accept the probe and then
  // not let it go.
  const int attributes =
      calls.attributes ? calls.attributes(folder.c_str()) : folderAttributes(folder.c_str());
  // Immutable: nothing can be made there. Append-only: files can be made,
  // but never renamed over the output or removed.
  if ((attributes & FS_IMMUTABLE_FL) != 0) return FolderWriteProblem{Step::create, EPERM};
  if ((attributes & FS_APPEND_FL) != 0) return FolderWriteProblem{Step::replace, EPERM};
  // A file made, written and synced, then renamed and removed: permissions,
  // read-only mounts, a full disk and shares that keep what is made there
  // all show here as they would for the run.
  std::string probe = folder + "/.write-check-XXXXXX";
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return FolderWriteProblem{Step::create, errno};
  int error = 0;
  const char byte = 0;
  ssize_t written = -1;
  do {
    written = ::write(fd, &byte, 1);
  } while (written < 0 && errno == EINTR);
  // A write of 0 bytes sets no errno, so it is reported as a full disk.
  if (written != 1) error = written < 0 ? errno : ENOSPC;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  ::close(fd);
  if (error != 0) {
    unlinkFile(probe.c_str());
    return FolderWriteProblem{Step::write, error};
  }
  const std::string renamed = probe + ".renamed";
  if (renameFile(probe.c_str(), renamed.c_str()) != 0) {
    error = errno;
    unlinkFile(probe.c_str());
    return FolderWriteProblem{Step::replace, error};
  }
  if (unlinkFile(renamed.c_str()) != 0) return FolderWriteProblem{Step::remove, errno};
  // One byte can fit where hardly anything else does, so the blocks left for ordinary users are
  // asked as well. A failing statvfs is not held against the folder.
  struct statvfs space {};
  if (::statvfs(folder.c_str(), &space) == 0 && space.f_bavail == 0) {
    return FolderWriteProblem{Step::write, ENOSPC};
  }
  return std::nullopt;
}

// If write or commit throws, leaving the scope destroys `out`, which discards the part.
void writeFileReplacing(const std::string& target, std::span<const std::uint8_t> bytes) {
  FileOutput out(target);
  out.write(bytes);
  out.commit();
}

void writeFileReplacing(const std::string& target, std::string_view text) {
  FileOutput out(target);
  out.write(text);
  out.commit();
}

}  // namespace pkg_core
