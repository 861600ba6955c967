#include "pkg_core/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace pkg_core {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
std::atomic<unsigned> gTemporaryCounter{0};

std::string temporaryNameFor(const std::string& target) {
  const std::filesystem::path path(target);
  // Hidden, and unique per process and call, so two writers never share one.
  return (path.parent_path() / ("." + path.filename().string() + "." + std::to_string(::getpid()) +
                                "." + std::to_string(gTemporaryCounter.fetch_add(1)) + ".part"))
      .string();
}

}  // namespace

FileOutput::FileOutput(std::string target, unsigned mode, bool durable)
    : target_(std::move(target)), durable_(durable) {
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = temporaryNameFor(target_);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 static_cast<mode_t>(mode));
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error = errno;
    temporary_.clear();
    fail("cannot create a file beside it", error);
  }
  buffer_.reserve(kBufferSize);
}

FileOutput::~FileOutput() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void FileOutput::fail(const std::string& what, int error) {
  throw FileOutputError(error, target_ + ": " + what);
}

void FileOutput::flushBuffer() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      buffer_.clear();
      fail("cannot write", error);
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void FileOutput::write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0 || committed_) throw std::logic_error("FileOutput used after commit");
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

void FileOutput::commit() {
  if (fd_ < 0 || committed_) throw std::logic_error("FileOutput committed twice");
  flushBuffer();
  if (durable_ && ::fsync(fd_) != 0) fail("cannot write", errno);
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) fail("cannot write", errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail("cannot replace", errno);
  committed_ = true;
}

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
