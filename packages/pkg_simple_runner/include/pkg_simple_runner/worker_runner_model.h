// The state of the worker runner: the aborting flag, and access to the
// process-wide run log and breadcrumb trail (RunLog). UI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pkg_core/rv_build_version.h"
#include "pkg_core_ui/rv_log_info.h"
#include "pkg_simple_runner/run_events.h"
#include "pkg_state_management/rv_change_notifier.h"

namespace pkg_core_ui {
class RVLogViewerStore;
}

namespace pkg_simple_runner {

class WorkerRunnerModel : public pkg_state_management::RVChangeNotifier {
 public:
  // The trail shows at most this many items, "..." included.
  static constexpr std::size_t kMaxCrumbs = 6;

  explicit WorkerRunnerModel(const std::optional<pkg_core::RVBuildVersion>& buildVersion);

  const std::optional<std::string>& applicationName() const { return applicationName_; }
  // The last blank-separated word of the version text ("0.0.13").
  const std::optional<std::string>& versionNumber() const { return versionNumber_; }

  bool aborting() const { return aborting_; }
  // Notifies only on a change.
  void setAborting(bool value);

  // "<name>/<version>/<user>@<host> (<os>)", "--" for what is unknown.
  std::string logHeader() const;

  void addLogInfo(pkg_core_ui::RVLogInfo entry);
  // Appends; from the seventh item on the trail is "..." and the five newest.
  void addCrumb(BreadCrumb item);
  // aborting off (silently), log and trail emptied, one notification.
  void clear();

  static pkg_core_ui::RVLogViewerStore& store();
  static const std::vector<BreadCrumb>& crumbs();

  // "H:MM:SS.mmm000" of whole milliseconds; "--" for 0 or less.
  static std::string formattedDuration(std::int64_t milliseconds);

 private:
  std::optional<std::string> applicationName_;
  std::optional<std::string> versionNumber_;
  bool aborting_ = false;
};

}  // namespace pkg_simple_runner
