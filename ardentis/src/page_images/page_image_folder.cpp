#include "page_images/page_image_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "page_images/page_image_failure.h"
#include "pkg_core/rv_paths.h"

namespace ardentis {
namespace {

// The name a folder takes once its process is done with it.
constexpr std::string_view kGone = "gone-";

// Deletes the files of a flat folder, then the folder. System calls only:
// it runs in a child forked from a program whose other threads may hold
// locks.
void removeFlat(const char* folder) {
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  alignas(dirent64) char buffer[16384];
  // Entries unlinked while the folder is read may hide others: read it
  // again until a pass deletes nothing.
  for (bool deleted = true; deleted;) {
    deleted = false;
    ::lseek(fd, 0, SEEK_SET);
    for (;;) {
      const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        if (::unlinkat(fd, name, 0) == 0) deleted = true;
      }
    }
  }
  ::close(fd);
  ::rmdir(folder);
}

// Removes the folder in a grandchild nobody waits for, so that however many
// images it holds and however slow the disk, the program's end does not
// wait for them. False when no child could be made.
bool removeApart(const std::string& folder) {
  const char* path = folder.c_str();
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // Out of the program's session: a hang-up or Ctrl+C that ends the
    // program does not cut the removal short.
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    // Holds none of the program's pipes, sockets or files open.
    ::syscall(SYS_close_range, 0U, ~0U, 0U);
    removeFlat(path);
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

// Field 22 of /proc/<pid>/stat: the start time, which tells a reused
// process id from the process that made the folder.
std::string startTimeOf(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return "";
  const auto close = line.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return "";
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) return field;
  }
  return "";
}

}  // namespace

std::string PageImageFolder::folderNameOf(long pid) {
  const std::string start = startTimeOf(pid);
  return start.empty() ? "" : std::to_string(pid) + "-" + start;
}

namespace {

// "<pid>-<start time>": both parts digits only.
bool folderName(const std::string& name, std::string& pid) {
  const auto dash = name.find('-');
  auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dash == std::string::npos) return false;
  pid = name.substr(0, dash);
  return digits(pid) && digits(std::string_view(name).substr(dash + 1));
}

}  // namespace

int PageImageFolder::removeStale(const std::string& root) {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    std::string name = entry.path().filename().string();
    // Left by a removal cut short (the machine went down): its process is
    // gone, so the folder is stale.
    if (name.starts_with(kGone)) name.erase(0, kGone.size());
    std::string digits;
    if (!folderName(name, digits)) continue;
    if (!entry.is_directory(ec) || entry.is_symlink(ec)) continue;
    // A number no process id can be is no folder of ours: left alone.
    long pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || end != digits.data() + digits.size()) continue;
    if (folderNameOf(pid) == name) continue;  // still running
    std::error_code removeError;
    std::filesystem::remove_all(entry.path(), removeError);
    if (!removeError) ++removed;
  }
  return removed;
}

PageImageFolder& PageImageFolder::forThisProcess() {
  static PageImageFolder folder(pkg_core::RVPaths::instance().privateTmp("ardentis"));
  return folder;
}

PageImageFolder::PageImageFolder(const std::string& root) {
  std::filesystem::create_directories(root);
  removeStale(root);
  const std::string name = folderNameOf(::getpid());
  path_ =
      (std::filesystem::path(root) / (name.empty() ? std::to_string(::getpid()) : name)).string();
  if (::mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST) {
    throw PageImageFailure(PageImageProblemKind::folderNotCreated, {}, std::strerror(errno), path_);
  }
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    throw PageImageFailure(PageImageProblemKind::folderNotOwned, {}, "", path_);
  }
}

PageImageFolder::PageImageFolder(const std::string& folder, Existing)
    : path_(folder), removeAtEnd_(false) {}

PageImageFolder::~PageImageFolder() {
  if (!removeAtEnd_) return;
  // Out of its place at once; its files go in a process of their own.
  const std::filesystem::path folder(path_);
  const std::string gone =
      (folder.parent_path() / (std::string(kGone) + folder.filename().string())).string();
  const bool moved = ::rename(path_.c_str(), gone.c_str()) == 0;
  if (moved && removeApart(gone)) return;
  std::error_code ignored;
  std::filesystem::remove_all(moved ? gone : path_, ignored);
}

bool PageImageFolder::owns(const std::string& image) const {
  if (image.empty()) return false;
  const std::filesystem::path p = std::filesystem::path(image).lexically_normal();
  if (!p.is_absolute() || !p.has_filename()) return false;
  std::filesystem::path folder = std::filesystem::path(path_).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();  // a trailing "/"
  return p.parent_path() == folder;
}

int PageImageFolder::remove(
    const std::vector<std::string>& images,
    const std::function<void(const std::string&, std::error_code)>& onFailure) const {
  int removed = 0;
  for (const std::string& image : images) {
    if (!owns(image)) continue;
    std::error_code error;
    if (std::filesystem::remove(image, error)) ++removed;
    // A path listed twice is gone the second time.
    if (error && error != std::errc::no_such_file_or_directory && onFailure) {
      onFailure(image, error);
    }
  }
  return removed;
}

std::vector<std::string> PageImageFolder::files() const {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path_, error)) {
    std::error_code kind;
    if (entry.is_regular_file(kind) || entry.is_symlink(kind))
      files.push_back(entry.path().string());
  }
  return files;
}

int PageImageFolder::clear(
    const std::function<void(const std::string&, std::error_code)>& onFailure) const {
  return remove(files(), onFailure);
}

}  // namespace ardentis
