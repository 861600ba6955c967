// The run log: entries, oldest first, changed only through its two actions.
// UI thread only. Its announcements are thinned out to at most two per 100 ms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pkg_core_ui/rv_log_info.h"
#include "pkg_core_ui/rv_log_viewer_actions.h"
#include "pkg_flux/rv_store.h"
#include "pkg_rate_limit/rv_timers.h"

namespace pkg_core_ui {

class RVLogViewerStore : public pkg_flux::RVStore {
 public:
  // `timers` drive the announcement limiter; the thread's timers when null.
  explicit RVLogViewerStore(pkg_rate_limit::Timers* timers = nullptr);

  RVLogViewerActions& actions() { return actions_; }
  const std::vector<RVLogInfo>& messages() const { return messages_; }

  bool isEmpty() const { return messages_.empty(); }
  bool hasWarnings() const;
  bool hasErrors() const;
  std::vector<RVLogInfo> warnings() const;
  std::vector<RVLogInfo> errors() const;

  // All entries, oldest first (the store's own list).
  const std::vector<RVLogInfo>& fetchAll() const { return messages_; }
  // The newest `max` entries (truncated to an integer), oldest first, as a copy;
  // an infinite max gives all. Throws std::out_of_range for a negative or NaN max.
  std::vector<RVLogInfo> fetchAll(double max) const;

  // One line per entry (time, two blanks, message, "\n"), UTF-8; the file is
  // created or emptied. Throws std::system_error when it cannot be written.
  void writeToFile(const std::string& path) const;

 private:
  void doAdd(const RVLogInfo& entry) { messages_.push_back(entry); }
  void doClear() { messages_.clear(); }

  std::vector<RVLogInfo> messages_;
  RVLogViewerActions actions_;
};

}  // namespace pkg_core_ui
