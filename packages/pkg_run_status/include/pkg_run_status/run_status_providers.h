// The small notifiers that carry the state of runs between the runner and the
// application: busy, form valid, the queue of jobs, and two flags nothing uses
// yet. UI thread only.
//
// The queue is typed by the runner's form-parameters provider, which lives
// above this package; the queue only asks it for its id().
#pragma once

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "pkg_core_ui/rv_log_info.h"
#include "pkg_state_management/rv_change_notifier.h"

namespace pkg_run_status {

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

template <class Form>
class QueueItemProviderOf : public pkg_state_management::RVChangeNotifier {
 public:
  explicit QueueItemProviderOf(std::shared_ptr<Form> formParameters)
      : formParameters_(std::move(formParameters)) {}

  const std::shared_ptr<Form>& formParameters() const { return formParameters_; }
  const std::vector<pkg_core_ui::RVLogInfo>& warnings() const { return warnings_; }
  const std::vector<pkg_core_ui::RVLogInfo>& errors() const { return errors_; }
  // Replace the list and notify.
  void setWarnings(std::vector<pkg_core_ui::RVLogInfo> entries) {
    warnings_ = std::move(entries);
    notifyListeners();
  }
  void setErrors(std::vector<pkg_core_ui::RVLogInfo> entries) {
    errors_ = std::move(entries);
    notifyListeners();
  }

 private:
  std::shared_ptr<Form> formParameters_;
  std::vector<pkg_core_ui::RVLogInfo> warnings_;
  std::vector<pkg_core_ui::RVLogInfo> errors_;
};

template <class Form>
class QueueProviderOf : public pkg_state_management::RVChangeNotifier {
 public:
  using Item = QueueItemProviderOf<Form>;

  const std::vector<std::shared_ptr<Item>>& items() const { return items_; }
  bool isEmpty() const { return items_.empty(); }
  void add(std::shared_ptr<Item> item) {
    items_.push_back(std::move(item));
    notifyListeners();
  }
  // Hand the entries to the first item of the same form id; no item, no change.
  void setErrors(const Form& formParameters, std::vector<pkg_core_ui::RVLogInfo> entries) {
    if (Item* item = find(formParameters)) item->setErrors(std::move(entries));
  }
  void setWarnings(const Form& formParameters, std::vector<pkg_core_ui::RVLogInfo> entries) {
    if (Item* item = find(formParameters)) item->setWarnings(std::move(entries));
  }
  // Empties a non-empty queue and notifies; an empty queue does nothing.
  void clear() {
    if (items_.empty()) return;
    items_.clear();
    notifyListeners();
  }

 private:
  Item* find(const Form& formParameters) const {
    for (const auto& item : items_) {
      if (item->formParameters() && item->formParameters()->id() == formParameters.id()) {
        return item.get();
      }
    }
    return nullptr;
  }

  std::vector<std::shared_ptr<Item>> items_;
};

class AutoRunProvider : public pkg_state_management::RVChangeNotifier {
 public:
  bool autoRun() const { return false; }
};

class CanForwardToProvider : public pkg_state_management::RVChangeNotifier {
 public:
  bool canForwardTo() const { return false; }
};

}  // namespace pkg_run_status
