// The small notifiers that carry the state of runs between the runner and the
// application: busy, form valid, the queue of jobs, and two flags nothing uses
// yet. UI thread only.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "pkg_core_ui/rv_log_info.h"
#include "pkg_state_management/rv_change_notifier.h"

namespace pkg_simple_runner {

class FormParametersProvider;

class BusyProvider : public pkg_state_management::RVChangeNotifier {
 public:
  bool busy() const { return busy_; }
  bool isNotBusy() const { return !busy_; }
  // Notifies only on a change.
  void setBusy(bool value);

 private:
  bool busy_ = false;
};

class MyFormIsValidProvider : public pkg_state_management::RVChangeNotifier {
 public:
  bool isValid() const { return isValid_; }
  // Notifies only on a change.
  void setValid(bool value);

 private:
  bool isValid_ = false;
};

// Whether a run is under way, and the way to stop it. The worker runner
// registers each run from Start until its log file is written; the
// application's form asks here when the window is closed.
class RunControlProvider : public pkg_state_management::RVChangeNotifier {
 public:
  bool running() const { return running_; }
  // Sets the stop flag of the run under way; false when there is none.
  bool requestStop();
  bool stopRequested() const { return stop_ && stop_->load(); }

  // The worker runner's side; both notify.
  void runStarted(std::shared_ptr<std::atomic<bool>> stop);
  void runEnded();

 private:
  bool running_ = false;
  std::shared_ptr<std::atomic<bool>> stop_;
};

class QueueItemProvider : public pkg_state_management::RVChangeNotifier {
 public:
  explicit QueueItemProvider(std::shared_ptr<FormParametersProvider> formParameters)
      : formParameters_(std::move(formParameters)) {}

  const std::shared_ptr<FormParametersProvider>& formParameters() const { return formParameters_; }
  const std::vector<pkg_core_ui::RVLogInfo>& warnings() const { return warnings_; }
  const std::vector<pkg_core_ui::RVLogInfo>& errors() const { return errors_; }
  // Replace the list and notify.
  void setWarnings(std::vector<pkg_core_ui::RVLogInfo> entries);
  void setErrors(std::vector<pkg_core_ui::RVLogInfo> entries);

 private:
  std::shared_ptr<FormParametersProvider> formParameters_;
  std::vector<pkg_core_ui::RVLogInfo> warnings_;
  std::vector<pkg_core_ui::RVLogInfo> errors_;
};

class QueueProvider : public pkg_state_management::RVChangeNotifier {
 public:
  const std::vector<std::shared_ptr<QueueItemProvider>>& items() const { return items_; }
  bool isEmpty() const { return items_.empty(); }
  void add(std::shared_ptr<QueueItemProvider> item);
  // Hand the entries to the first item of the same form id; no item, no change.
  void setErrors(const FormParametersProvider& formParameters,
                 std::vector<pkg_core_ui::RVLogInfo> entries);
  void setWarnings(const FormParametersProvider& formParameters,
                   std::vector<pkg_core_ui::RVLogInfo> entries);
  // Empties a non-empty queue and notifies; an empty queue does nothing.
  void clear();

 private:
  QueueItemProvider* find(const FormParametersProvider& formParameters) const;
  std::vector<std::shared_ptr<QueueItemProvider>> items_;
};

class AutoRunProvider : public pkg_state_management::RVChangeNotifier {
 public:
  bool autoRun() const { return false; }
};

class CanForwardToProvider : public pkg_state_management::RVChangeNotifier {
 public:
  bool canForwardTo() const { return false; }
};

}  // namespace pkg_simple_runner
