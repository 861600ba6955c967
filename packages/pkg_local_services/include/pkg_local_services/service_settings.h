// Where and how the services look for their tools. The process-wide services
// use defaults(); tests build their own with fake folders and a short timeout.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "pkg_local_services/process_runner.h"

namespace pkg_local_services {

struct ServiceSettings {
  std::shared_ptr<ProcessRunner> runner;
  // The process's own search path (PATH).
  std::vector<std::string> processSearchPath;
  // Searched before the process's own path by the service search.
  std::vector<std::string> serviceFolders{"/usr/local/bin", "/opt/homebrew/bin",
                                          "/home/linuxbrew/.linuxbrew/bin"};
  // The package manager's own folders, before the process's own path.
  std::vector<std::string> brewFolders{"/usr/local/bin", "/opt/homebrew/bin"};
  std::string volumeFolder{"/Volumes/media"};
  // A version probe that runs longer counts as a missing tool.
  std::chrono::milliseconds probeTimeout{std::chrono::seconds(10)};
  // Deadline of each command run by the background checks (requireAsync,
  // BrewService::checkOutdatedAsync).
  std::chrono::milliseconds backgroundTimeout{std::chrono::seconds(30)};

  // QtProcessRunner and PATH of this process.
  static ServiceSettings defaults();
};

}  // namespace pkg_local_services
