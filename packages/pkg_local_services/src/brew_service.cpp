/*
 * Finds the brew command and asks it whether installed formulae are outdated. A presence check
 * must succeed first: it stores the command path that the outdated query later copies under
 * mutex_. The background variant runs both steps on a pool thread and hands a plain yes or no to
 * the UI thread, with failures turned into no.
 */
#include "pkg_local_services/brew_service.h"

#include <memory>

#include "background.h"
#include "pkg_core/rv_tracer_mixin.h"

namespace pkg_local_services {

// Only success is remembered. A failed search throws and leaves presence_ empty, so a brew
// installed later is found by the next call. The brew folders come before the process search path
// and win when both hold a brew.
bool BrewService::checkPresence() {
  if (presence_) return *presence_;
  std::vector<std::string> folders = settings_.brewFolders;
  folders.insert(folders.end(), settings_.processSearchPath.begin(),
                 settings_.processSearchPath.end());
  commandPath_ = findExecutable("brew", folders).value_or("");
  if (fileExists(commandPath_)) {
    presence_ = true;
    return true;
  }
  throw LocalServiceNotPresentException(installHint(LocalService::brew));
}

bool BrewService::hasOutdatedFormulae() { return hasOutdatedFormulae(settings_.probeTimeout); }

bool BrewService::hasOutdatedFormulae(std::chrono::milliseconds timeout, std::stop_token stop) {
  std::string program;
  {
    // The path is copied so that the mutex is not held while the process runs.
    std::lock_guard lock(mutex_);
    if (!presence_) throw LocalServiceNotPresentException("BrewService is not initialized.");
    program = commandPath_;
  }
  const std::vector<std::string> arguments{"outdated"};
  pkg_core::RVTracerMixin::trace(log_, "[PROCESS] " + commandText(program, arguments));
  ProcessResult r = settings_.runner->run(program, arguments, timeout, stop);
  std::vector<std::string> lines;
  std::size_t start = 0;
  const std::string& out = r.standardOutput;
  // Splits the output into its non-empty lines. For "qpdf\n\npoppler\n" the starts are 0, 5, 6 and
  // 14; the last equals the size, gives an empty piece and ends the loop, leaving qpdf and
  // poppler.
  while (start <= out.size()) {
    std::size_t lf = out.find('\n', start);
    std::string line = out.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    if (!line.empty()) lines.push_back(line);
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  if (!lines.empty()) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) joined += (i ? ", " : "") + lines[i];
    pkg_core::RVTracerMixin::trace(log_, "Outdated: " + joined);
  }
  return !lines.empty();
}

void BrewService::checkOutdatedAsync(QObject* context, std::function<void(bool)> done) {
  // Shared by both callbacks: the work writes it before the delivery is posted, so the UI thread
  // reads a finished value. It stays false when the work ends early.
  auto outdated = std::make_shared<bool>(false);
  runInBackground(
      context,
      [this, outdated](std::stop_token stop) {
        try {
          isPresent();
        } catch (const LocalServiceNotPresentException&) {
          return;  // no package manager: nothing to say
        }
        try {
          *outdated = hasOutdatedFormulae(settings_.backgroundTimeout, stop);
        } catch (const ProcessStoppedException&) {
          // The answer is no longer wanted.
        } catch (const ProcessException& e) {
          // A failed start or a timeout is only logged; the caller then hears false.
          log_.warning(e.what());
        }
      },
      [outdated, done = std::move(done)] { done(*outdated); });
}

}  // namespace pkg_local_services
