#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace pkg_core {

// A FileOutput that could not create, write or rename its file. what() names
// the target and the step ("<target>: cannot write: No space left on
// device"); code() holds the system's error.
class FileOutputError : public std::system_error {
 public:
  FileOutputError(int error, const std::string& what)
      : std::system_error(error, std::generic_category(), what) {}
};

// Every file the system writes goes through here, so a failure never leaves
// a half-written file under the final name: the bytes go to a temporary file
// in the target's folder, which commit() flushes and renames over the
// target. Until then the earlier file of that name stays as it was; a
// FileOutput destroyed without commit() removes its temporary file.
class FileOutput {
 public:
  // mode: permissions of the new file (before the umask). durable: commit()
  // also syncs the data to the disk before the rename (documents, logs;
  // scratch files skip it). Throws FileOutputError naming the target.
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
  [[noreturn]] void fail(const std::string& what, int error);

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool durable_;
  bool committed_ = false;
  std::string buffer_;
};

// The whole file at once through a FileOutput.
void writeFileReplacing(const std::string& target, std::span<const std::uint8_t> bytes);
void writeFileReplacing(const std::string& target, std::string_view text);

}  // namespace pkg_core
