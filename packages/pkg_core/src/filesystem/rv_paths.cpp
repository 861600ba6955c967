/*
 * Finds the folders a process works with. The shared instance is built from the process
 * environment on first use; its constructor settles temp, home and executable at once, while the
 * folders below home are looked up by lazyFolder on first request and then cached. privateTmp
 * makes a folder per user below temp and checks it again on each call.
 */
#include "pkg_core/rv_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace pkg_core {
namespace fs = std::filesystem;
namespace {

// The error_code overload returns false instead of throwing, so a path that cannot be examined
// counts as no folder.
bool isDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

RVPaths::Environment processEnvironment() {
  RVPaths::Environment env;
  if (const char* home = std::getenv("HOME")) env.home = home;
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  env.tmp = ec ? "/tmp" : tmp.string();
  // read_symlink clears `ec` when it succeeds, so an earlier temp failure does not matter here. If
  // it fails, the executable stays unset and the constructor throws.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) env.executable = exe.string();
  return env;
}

std::mutex gInstanceMutex;
std::unique_ptr<const RVPaths> gInstance;

}  // namespace

const RVPaths& RVPaths::instance() {
  std::lock_guard lock(gInstanceMutex);
  // A constructor that throws leaves gInstance null, so the next call tries again.
  if (!gInstance) gInstance = std::make_unique<const RVPaths>(processEnvironment());
  return *gInstance;
}

RVPaths::RVPaths(const Environment& env) {
  tmp_ = env.tmp;
  log_.config("tmp: " + tmp_);

  // Without a usable HOME the working directory stands in, so this step does not fail.
  home_ = (env.home && isDirectory(*env.home)) ? *env.home : ".";
  log_.config("home: " + home_);

  const std::string parent = fs::path(env.executable).parent_path().string();
  if (env.executable.empty() || !isDirectory(parent)) {
    throw RVPathsException("Unhandled resolver for 'executable' folder.");
  }
  executable_ = parent;
  log_.config("executable: " + executable_);
}

// The slot is filled only once the folder is known to exist, so a failure is not cached and the
// next call looks again. The returned reference outlives the lock, which works because a filled
// slot is not changed here.
const std::string& RVPaths::lazyFolder(std::optional<std::string>& slot, const char* folder,
                                       const char* key, const std::string& failure,
                                       bool create) const {
  std::lock_guard lock(mutex_);
  if (!slot) {
    std::string path = home_ + separator_ + folder;
    if (create && !isDirectory(path)) {
      fs::create_directory(path);  // throws filesystem_error when it cannot be made
    }
    if (!isDirectory(path)) throw RVPathsException(failure);
    log_.config(std::string(key) + ": " + path);
    slot = std::move(path);
  }
  return *slot;
}

const std::string& RVPaths::documents() const {
  return lazyFolder(documents_, "Documents", "documents",
                    "Unhandled resolver for 'documents' folder in " + home_ + ".");
}

const std::string& RVPaths::downloads() const {
  return lazyFolder(downloads_, "Downloads", "downloads",
                    "Unhandled resolver for 'downloads' folder.");
}

const std::string& RVPaths::fonts() const {
  return lazyFolder(fonts_, ".fonts", "fonts", "Unhandled resolver for 'fonts' folder.",
                    /*create=*/true);
}

// With tmp "/tmp/", name "cache" and uid 1000 the result is "/tmp/cache-1000".
std::string RVPaths::privateTmp(std::string_view name) const {
  const uid_t uid = geteuid();
  std::string path = tmp_;
  if (path.empty() || path.back() != '/') path += separator_;
  path.append(name).append("-").append(std::to_string(uid));

  // EEXIST says only that something has that name: it may be a file, a link or another user's
  // folder, hence the checks below.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    const int err = errno;
    throw RVPathsException("Cannot create private folder " + path + ": " + std::strerror(err), path,
                           err);
  }
  // Check what is there through a descriptor that does not follow links, so the
  // folder cannot be swapped between the check and the chmod.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    throw RVPathsException(
        "Private folder " + path + " is not a folder of its own: " + std::strerror(err), path, err);
  }
  struct stat st {};
  const bool statOk = ::fstat(fd, &st) == 0;
  if (!statOk || !S_ISDIR(st.st_mode) || st.st_uid != uid) {
    ::close(fd);
    throw RVPathsException("Private folder " + path + " belongs to another user", path, 0);
  }
  // Covers a folder that already had other rights and one whose mode the umask cut down at mkdir;
  // 07777 also takes in the setuid, setgid and sticky bits.
  if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
    const int err = errno;
    ::close(fd);
    throw RVPathsException("Cannot make " + path + " private: " + std::strerror(err), path, err);
  }
  ::close(fd);
  return path;
}

}  // namespace pkg_core
