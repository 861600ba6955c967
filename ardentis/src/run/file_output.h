#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace ardentis {

// A FileOutput that could not create, write or rename its file; the message
// names the target.
class FileOutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every file the application writes goes through here, so a failure never
// leaves a half-written file under the final name: the bytes go to a
// temporary file in the target's folder, which commit() flushes and renames
// over the target. Until then the earlier file of that name stays as it was;
// a FileOutput destroyed without commit() removes its temporary file.
class FileOutput {
 public:
  // mode: permissions of the new file (before the umask). durable: commit()
  // also syncs the data to the disk before the rename (outputs; page images
  // are scratch and skip it). Throws FileOutputError naming the target.
  explicit FileOutput(std::string target, unsigned mode = 0666, bool durable = true);
  ~FileOutput();
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  // Throws FileOutputError naming the target (disk full, for instance).
  void write(std::span<const std::uint8_t> bytes);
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

}  // namespace ardentis
