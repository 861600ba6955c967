#pragma once

#include <functional>
#include <string>

namespace ardentis {

// How the run reports: run-log entries of each severity (info entries are
// shown as they are, never read for error words), breadcrumbs and progress
// over the run's port, and the diagnostic lines that go to standard output
// only. Every member must be set.
struct RunReporter {
  std::function<void(const std::string&)> info;
  std::function<void(const std::string&)> warning;
  std::function<void(const std::string&)> error;
  std::function<void(const std::string&)> breadCrumb;
  std::function<void(int current, int total)> progress;
  std::function<void(const std::string&)> diagnostic;

  // A reporter that drops everything (benchmarks, tests of other parts).
  static RunReporter quiet() {
    RunReporter r;
    r.info = r.warning = r.error = r.breadCrumb = r.diagnostic = [](const std::string&) {};
    r.progress = [](int, int) {};
    return r;
  }
};

}  // namespace ardentis
