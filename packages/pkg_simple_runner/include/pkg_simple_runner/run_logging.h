// The UI side's diagnostic logging and the one-line log header.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pkg_core/rv_build_version.h"

namespace pkg_simple_runner {

// Loggers whose records are never formatted: the run-log viewer's.
const std::vector<std::string>& skippedLoggers();

// Replaces the debug-print hook by one that discards, sets the root level to
// WARNING and hands the line of every passing record of a logger not
// skipped to the debug-print hook. Called once at start-up.
void initLogging();

// The last blank-separated word of a version text ("0.0.13" of "Version 0.0.13").
std::string versionNumber(std::string_view versionText);

// "<package>/<version number>/<user or -->@<host> (<system>)".
std::string logHeader(const pkg_core::RVBuildVersion& version,
                      const std::optional<std::string>& user, const std::string& host,
                      const std::string& system);
// The same for this process: the user of the environment, the local host
// name and the running system's word ("linux" here).
std::string logHeader(const pkg_core::RVBuildVersion& version);

}  // namespace pkg_simple_runner
