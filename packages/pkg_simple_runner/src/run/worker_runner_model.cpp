/*
 * Keeps what viewers of a run watch: an abort flag, the log and a capped trail of crumbs. The flag
 * and the header texts belong to the model, while log and crumbs live behind RunLog's static
 * functions and are shared between model objects. A changed flag, a new crumb and clear() end in
 * notifyListeners(); addLogInfo() only hands its entry on to RunLog.
 */
#include "pkg_simple_runner/worker_runner_model.h"

#include <QString>
#include <QSysInfo>
#include <cstdio>

#include "pkg_core_ui/platform_util.h"
#include "pkg_simple_runner/run_log.h"

namespace pkg_simple_runner {
namespace {

std::optional<std::string> lastWord(const std::string& text) {
  const auto end = text.find_last_not_of(' ');
  if (end == std::string::npos) return std::nullopt;
  // Searches back from the last non-blank, so "Version 2.1 " gives "2.1"; a text of one word is
  // returned whole.
  const auto start = text.find_last_of(' ', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

WorkerRunnerModel::WorkerRunnerModel(const std::optional<pkg_core::RVBuildVersion>& buildVersion) {
  if (buildVersion) {
    applicationName_ = buildVersion->name;
    versionNumber_ = lastWord(buildVersion->version);
  }
}

void WorkerRunnerModel::setAborting(bool value) {
  if (aborting_ == value) return;
  aborting_ = value;
  notifyListeners();
}

std::string WorkerRunnerModel::logHeader() const {
  const auto& user = pkg_core_ui::PlatformUtil::username();
  return applicationName_.value_or("--") + "/" + versionNumber_.value_or("--") + "/" +
         user.value_or("--") + "@" + QSysInfo::machineHostName().toStdString() + " (" +
         QSysInfo::kernelType().toStdString() + ")";
}

void WorkerRunnerModel::addLogInfo(pkg_core_ui::RVLogInfo entry) { RunLog::add(std::move(entry)); }

void WorkerRunnerModel::addCrumb(BreadCrumb item) {
  auto& trail = RunLog::crumbs();
  trail.push_back(std::move(item));
  if (trail.size() > kMaxCrumbs) {
    // The mark takes its room from the oldest crumbs: with a cap of 3, A B C D first becomes ... A
    // B C D and then ... C D. A mark already in front is not doubled.
    if (!trail.front().ellipsis) trail.insert(trail.begin(), BreadCrumb{"...", true});
    while (trail.size() > kMaxCrumbs) trail.erase(trail.begin() + 1);
  }
  notifyListeners();
}

void WorkerRunnerModel::clear() {
  // Set directly and not by setAborting(), so listeners are told once, when log and crumbs are
  // empty too.
  aborting_ = false;
  RunLog::clear();
  RunLog::crumbs().clear();
  notifyListeners();
}

pkg_core_ui::RVLogViewerStore& WorkerRunnerModel::store() { return RunLog::store(); }

const std::vector<BreadCrumb>& WorkerRunnerModel::crumbs() { return RunLog::crumbs(); }

std::string WorkerRunnerModel::formattedDuration(std::int64_t milliseconds) {
  if (milliseconds <= 0) return "--";
  const std::int64_t hours = milliseconds / 3600000;
  const int minutes = static_cast<int>(milliseconds / 60000 % 60);
  const int seconds = static_cast<int>(milliseconds / 1000 % 60);
  const int millis = static_cast<int>(milliseconds % 1000);
  char buffer[64];
  // 3723004 gives "1:02:03.004000". Hours are neither padded nor wrapped at a day, and the three
  // fixed zeros fill the fraction up to six digits.
  std::snprintf(buffer, sizeof buffer, "%lld:%02d:%02d.%03d000", static_cast<long long>(hours),
                minutes, seconds, millis);
  return buffer;
}

}  // namespace pkg_simple_runner
