// Running external tools: always a program path with an argument list, never
// a shell; every run has a deadline after which the program (and whatever it
// started in its process group) is killed. Captured output is capped.
//
//   QtProcessRunner runner;
//   ProcessResult r = runner.run("/usr/bin/convert", {"--version"}, std::chrono::seconds(10));
//
// Tests hand the services their own runner or fake executables (small scripts
// in a temporary folder) through ServiceSettings.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace pkg_local_services {

// Each of standard output and standard error keeps at most this many bytes.
inline constexpr std::size_t kCapturedOutputLimit = 64 * 1024;

struct ProcessResult {
  int exitCode = -1;           // -1 when the program did not exit normally
  std::string standardOutput;  // decoded in the system's encoding
  std::string standardError;
};

class ProcessException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program could not be started (missing, not executable, bad interpreter).
class ProcessStartException : public ProcessException {
 public:
  using ProcessException::ProcessException;
};

// The program ran past its deadline and was killed.
class ProcessTimeoutException : public ProcessException {
 public:
  using ProcessException::ProcessException;
};

// A stop was requested (the application quits) and the program was killed.
class ProcessStoppedException : public ProcessException {
 public:
  using ProcessException::ProcessException;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs to completion with standard input closed. Raises ProcessStartException,
  // ProcessTimeoutException or, once `stop` is requested, ProcessStoppedException;
  // any exit code is a result, not an error.
  virtual ProcessResult run(const std::string& program, const std::vector<std::string>& arguments,
                            std::chrono::milliseconds timeout, std::stop_token stop = {}) = 0;
};

// QProcess-backed runner; usable from any thread (it needs no event loop).
class QtProcessRunner : public ProcessRunner {
 public:
  ProcessResult run(const std::string& program, const std::vector<std::string>& arguments,
                    std::chrono::milliseconds timeout, std::stop_token stop = {}) override;
};

// The first folder holding a regular file (or a link to one) named `name`
// with execute permission gives its full path. A name with a folder part is
// never found, and relative folders (the working folder, "" in PATH) are
// skipped so nothing is ever picked up from where the program happens to run.
std::optional<std::string> findExecutable(const std::string& name,
                                          const std::vector<std::string>& folders);

// The folders of PATH in order, each once.
std::vector<std::string> searchPathFromEnvironment();

// "a b c": a command line for log lines only, never for running.
std::string commandText(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace pkg_local_services
