#pragma once

#include <string>

namespace pkg_core {

// The application's package name and build texts; the defaults stand where no
// value is provided.
struct RVBuildVersion {
  std::string name = "unknown";
  std::string build = "Build 1970-01-01 - 00:00:00";
  std::string revision = "Revision 0";
  std::string version = "Version 0.0.0";

  friend bool operator==(const RVBuildVersion&, const RVBuildVersion&) = default;
};

}  // namespace pkg_core
