#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace pkg_core {

// The step of a FileOutput that failed: making the temporary file beside
// the target, writing it, or renaming it over the target; removing a file
// is the folder check's own step.
enum class FileOutputStep { create, write, replace, remove };

// A FileOutput that could not create, write or rename its file. what() names
// the target and the step ("<target>: cannot write: No space left on
// device"); code() holds the system's error, step() the step, so a caller
// that names the target itself can word the rest.
class FileOutputError : public std::system_error {
 public:
  FileOutputError(int error, FileOutputStep step, const std::string& what)
      : std::system_error(error, std::generic_category(), what), step_(step) {}
  FileOutputStep step() const { return step_; }

 private:
  FileOutputStep step_;
};

// The hidden temporary file a FileOutput writes beside its target:
// ".<name>.<host>.<pid>.<n>.part", the host name as temporaryHost() gives
// it. The one place such names are made and read.
struct TemporaryName {
  std::string host;
  pid_t pid = 0;
  unsigned number = 0;
};
// This computer as temporary names carry it: eight hex digits of its host
// name, short enough for the longest names written (page images) and
// holding no dot.
std::string temporaryHost();
std::string temporaryNameFor(const std::string& target, const TemporaryName& name);
// What `fileName` (a name in the target's folder) says when it is a
// temporary name of `target`; none for any other name.
std::optional<TemporaryName> temporaryNameOf(const std::string& target,
                                             const std::string& fileName);

// Removes the temporary files of `target` that a writer of this computer
// left when it was killed: only names made for that target, only regular
// files of this user (a link is never followed, nor removed), only when the
// pid in the name runs no process here. A part named for another computer,
// or for a pid that runs (perhaps another program by now), is left alone.
// Answers how many went. Failures are not errors: what stays, stays.
int removeLeftoverTemporaries(const std::string& target);

// Every file the system writes goes through here, so a failure never leaves
// a half-written file under the final name: the bytes go to a temporary file
// in the target's folder, which commit() flushes and renames over the
// target. Until then the earlier file of that name stays as it was; a
// failed commit() and a FileOutput destroyed without commit() remove the
// temporary file.
class FileOutput {
 public:
  // mode: permissions of the new file (before the umask). durable: commit()
  // also syncs the data to the disk before the rename (documents, logs;
  // scratch files skip it). A durable output first removes what killed
  // writers left of it (removeLeftoverTemporaries); scratch files live in
  // folders the program clears by its own rules. Throws FileOutputError
  // naming the target.
  explicit FileOutput(std::string target, unsigned mode = 0666, bool durable = true);
  ~FileOutput();
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  // Throws FileOutputError naming the target (disk full, for instance).
  void write(std::span<const std::uint8_t> bytes);
  void write(std::string_view text);
  void commit();

  const std::string& target() const { return target_; }
  const std::string& temporaryPath() const { return temporary_; }

 private:
  void flushBuffer();
  [[noreturn]] void fail(FileOutputStep step, int error);
  // The temporary file goes; where the folder lets nothing be removed, it
  // is at least emptied.
  void discardTemporary();

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool durable_;
  bool committed_ = false;
  std::string buffer_;
};

// Why writing in `folder` as a FileOutput does would fail, tried the same way: a
// file made there, written, synced, renamed and removed. Append-only and
// immutable folders, where nothing made could be renamed or removed, are
// found without making anything; elsewhere a folder that lets files be made
// but not removed may keep the one probe file. Also: missing, not a
// folder, read-only, full.
struct FolderWriteProblem {
  FileOutputStep step;
  int error;
};
// The calls of the check that tests replace.
struct FolderWriteCalls {
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(const char* path)> unlink;
  // The folder's FS_*_FL attribute flags.
  std::function<int(const char* folder)> attributes;
};
std::optional<FolderWriteProblem> folderWriteProblem(const std::string& folder,
                                                     const FolderWriteCalls& calls = {});

// The whole file at once through a FileOutput.
void writeFileReplacing(const std::string& target, std::span<const std::uint8_t> bytes);
void writeFileReplacing(const std::string& target, std::string_view text);

}  // namespace pkg_core
