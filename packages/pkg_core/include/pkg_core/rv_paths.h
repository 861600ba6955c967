// The user's standard folders, one set per process, made on first use.
//
// "Documents", "Downloads" and ".fonts" are looked up only when asked for, so a home
// without them (a bare Linux account) or one that cannot be written breaks nothing
// else; asking for a missing "Documents" or "Downloads" throws RVPathsException with
// the message of the failed lookup, asking for ".fonts" creates it. privateTmp() gives a
// folder for files that must not be readable or replaceable by other users.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "pkg_core/logging.h"

namespace pkg_core {

class RVPathsException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // A folder that could not be made or taken: the folder and the system's
  // error number (0 when no call failed), for callers that word it.
  RVPathsException(const std::string& what, std::string folder, int error)
      : std::runtime_error(what), folder_(std::move(folder)), error_(error) {}

  const std::string& folder() const { return folder_; }
  int error() const { return error_; }

 private:
  std::string folder_;
  int error_ = 0;
};

class RVPaths {
 public:
  // Where the folders come from; instance() reads them from the process.
  struct Environment {
    std::optional<std::string> home;  // the variable "HOME"
    std::string tmp;                  // the system temporary folder
    std::string executable;           // resolved path of the running executable
  };

  // The process-wide set; the first call builds it. A failed build throws and
  // leaves no instance, so the next call tries again.
  static const RVPaths& instance();

  // A set built from `env` (for tests and tools); logs like instance().
  explicit RVPaths(const Environment& env);

  const std::string& tmp() const { return tmp_; }
  const std::string& home() const { return home_; }
  const std::string& executable() const { return executable_; }
  // Created (not recursively) when missing; throws std::filesystem::filesystem_error
  // when it cannot be made, and tries again on the next request.
  const std::string& fonts() const;
  // Throw RVPathsException when the folder does not exist.
  const std::string& documents() const;
  const std::string& downloads() const;
  const std::string& pathSeparator() const { return separator_; }

  // "<tmp>/<name>-<uid>": created with mode 0700 when missing; an existing one must be
  // a real folder (not a symlink) owned by this user, and is narrowed to 0700.
  // Throws RVPathsException otherwise.
  std::string privateTmp(std::string_view name) const;

 private:
  const std::string& lazyFolder(std::optional<std::string>& slot, const char* folder,
                                const char* key, const std::string& failure,
                                bool create = false) const;

  Logger log_{"RVPaths"};
  std::string separator_ = "/";
  std::string tmp_;
  std::string home_;
  std::string executable_;
  mutable std::mutex mutex_;
  mutable std::optional<std::string> documents_;
  mutable std::optional<std::string> downloads_;
  mutable std::optional<std::string> fonts_;
};

}  // namespace pkg_core
