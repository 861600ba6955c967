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

// Removes the folders in a grandchild nobody waits for, so that however many
// images they hold and however slow the disk, the program's end does not
// wait for them. False when no child could be made.
bool removeApart(const std::vector<std::string>& folders) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // Out of the program's session: a hang-up or Ctrl+C that ends the
    // program does not cut the removal short.
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    // Holds none of the program's pipes, sockets or files open.
    ::syscall(SYS_close_range, 0U, ~0U, 0U);
    for (const std::string& folder : folders) removeFlat(folder.c_str());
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

namespace {

std::error_code removeOne(const std::string& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
  return error;
}

int makeOne(const std::string& path) {
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

bool isRealFolder(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() ==
         std::filesystem::file_type::directory;
}

// The folders under root of processes that no longer run, renamed aside to
// "gone-<name>" so that their names are free at once and a removal cut short
// is known at the next start; one already so named is taken as it is. A
// folder another program renamed first is its to remove.
std::vector<std::string> claimStale(const std::string& root) {
  std::vector<std::string> claimed;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
    std::string name = entry.path().filename().string();
    // Left by a removal cut short (the machine went down), or still being
    // removed by an ended program's remover: its process is gone either way.
    const bool gone = name.starts_with(kGone);
    if (gone) name.erase(0, kGone.size());
    std::string digits;
    if (!folderName(name, digits) || !isRealFolder(entry.path())) continue;
    // A number no process id can be is no folder of ours: left alone.
    long pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || end != digits.data() + digits.size()) continue;
    if (PageImageFolder::folderNameOf(pid) == name) continue;  // still running
    if (gone) {
      claimed.push_back(entry.path().string());
      continue;
    }
    const std::string aside = (std::filesystem::path(root) / (std::string(kGone) + name)).string();
    if (::rename(entry.path().c_str(), aside.c_str()) == 0) {
      claimed.push_back(aside);
    } else if (errno != ENOENT) {
      claimed.push_back(entry.path().string());  // removed where it is
    }
  }
  return claimed;
}

// Removes the folder and everything in it through `remove`, going into no
// link. False when stopped first.
bool removeTree(const std::filesystem::path& folder, const PageImageFolder::Remove& remove,
                const std::atomic<bool>* stop) {
  // Listed first: entries removed while a folder is read may hide others.
  std::vector<std::filesystem::path> entries;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    entries.push_back(entry.path());
  for (const auto& entry : entries) {
    if (stop && *stop) return false;
    if (isRealFolder(entry) && !removeTree(entry, remove, stop)) return false;
    // What stays (another remover's, a failure) is tried again at the next start.
    remove(entry.string());
  }
  remove(folder.string());
  return true;
}

}  // namespace

int PageImageFolder::removeStale(const std::string& root, const Remove& remove,
                                 const std::atomic<bool>* stop, std::vector<std::string>* left) {
  const Remove& removal = remove ? remove : Remove(removeOne);
  const std::vector<std::string> claimed = claimStale(root);
  int removed = 0;
  for (std::size_t i = 0; i < claimed.size(); ++i) {
    if (!removeTree(claimed[i], removal, stop)) {
      if (left) left->insert(left->end(), claimed.begin() + i, claimed.end());
      break;
    }
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(claimed[i], ec))) ++removed;
  }
  return removed;
}

namespace {

// The user's private folder, or why not in words the window can give.
std::string privateRoot() {
  try {
    return pkg_core::RVPaths::instance().privateTmp("ardentis");
  } catch (const pkg_core::RVPathsException& e) {
    if (e.folder().empty()) throw;
    if (e.error() == 0) {
      throw PageImageFailure(PageImageProblemKind::folderNotOwned, {}, e.what(), e.folder());
    }
    throw PageImageFailure(PageImageProblemKind::folderNotCreated, {e.error()}, e.what(),
                           e.folder());
  }
}

}  // namespace

PageImageFolder& PageImageFolder::forThisProcess() {
  static PageImageFolder folder(privateRoot());
  return folder;
}

PageImageFolder::PageImageFolder(const std::string& root, Remove remove, Make make) {
  const std::string name = folderNameOf(::getpid());
  path_ =
      (std::filesystem::path(root) / (name.empty() ? std::to_string(::getpid()) : name)).string();
  const auto notCreated = [&](int error, const std::string& folder) {
    return PageImageFailure(PageImageProblemKind::folderNotCreated, {error}, std::strerror(error),
                            folder);
  };
  std::error_code rootError;
  std::filesystem::create_directories(root, rootError);
  if (rootError) throw notCreated(rootError.value(), root);
  if (!make) make = makeOne;
  int error = make(path_);
  if (error != 0) {
    // A full disk may be full of what killed programs left: that goes first,
    // here, until this folder can be made; the rest goes as usual below.
    std::atomic<bool> made = false;
    const Remove& removal = remove ? remove : Remove(removeOne);
    removeStale(
        root,
        [&](const std::string& path) {
          const std::error_code removed = removal(path);
          if (!made && make(path_) == 0) made = true;
          return removed;
        },
        &made);
    error = made ? 0 : make(path_);
    if (error != 0) throw notCreated(error, path_);
  }
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    throw PageImageFailure(PageImageProblemKind::folderNotOwned, {}, "", path_);
  }
  // Thousands of images a killed program left, on a slow disk, take seconds:
  // never on the caller's (the window's) thread. What stays (no thread to be
  // had, a failure) is tried again at the next start.
  try {
    staleRemoval_ = std::thread([this, root, remove = std::move(remove)] {
      try {
        removeStale(root, remove, &stopStaleRemoval_, &staleLeft_);
      } catch (...) {
      }
    });
  } catch (const std::system_error&) {
  }
}

PageImageFolder::PageImageFolder(const std::string& folder, Existing)
    : path_(folder), removeAtEnd_(false) {}

PageImageFolder::~PageImageFolder() {
  // Waits for one removal at most; the rest goes apart with this folder.
  if (staleRemoval_.joinable()) {
    stopStaleRemoval_ = true;
    staleRemoval_.join();
  }
  if (!removeAtEnd_) return;
  // Out of its place at once; its files go in a process of their own.
  const std::filesystem::path folder(path_);
  const std::string gone =
      (folder.parent_path() / (std::string(kGone) + folder.filename().string())).string();
  const bool moved = ::rename(path_.c_str(), gone.c_str()) == 0;
  std::vector<std::string> apart = staleLeft_;
  if (moved) apart.push_back(gone);
  if (!apart.empty() && removeApart(apart) && moved) return;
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
