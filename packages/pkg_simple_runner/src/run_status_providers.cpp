/*
 * Holds the state that a run screen watches: busy, form validity, the current run, and a queue
 * whose items carry warnings and errors. Setters store first and notify afterwards, so a listener
 * that reads back sees the new value. Stopping is cooperative: runStarted() takes a share of an
 * atomic flag, requestStop() raises it, and runEnded() drops the share.
 */
#include "pkg_simple_runner/run_status_providers.h"

#include "pkg_simple_runner/form_parameters_provider.h"

namespace pkg_simple_runner {

void BusyProvider::setBusy(bool value) {
  if (busy_ == value) return;
  busy_ = value;
  notifyListeners();
}

void MyFormIsValidProvider::setValid(bool value) {
  if (isValid_ == value) return;
  isValid_ = value;
  notifyListeners();
}

bool RunControlProvider::requestStop() {
  // False means there was no run to stop. True says only that the flag is raised; running_ stays
  // set until runEnded().
  if (!running_ || !stop_) return false;
  stop_->store(true);
  return true;
}

void RunControlProvider::runStarted(std::shared_ptr<std::atomic<bool>> stop) {
  running_ = true;
  stop_ = std::move(stop);
  notifyListeners();
}

void RunControlProvider::runEnded() {
  running_ = false;
  stop_.reset();
  notifyListeners();
}

void QueueItemProvider::setWarnings(std::vector<pkg_core_ui::RVLogInfo> entries) {
  warnings_ = std::move(entries);
  notifyListeners();
}

void QueueItemProvider::setErrors(std::vector<pkg_core_ui::RVLogInfo> entries) {
  errors_ = std::move(entries);
  notifyListeners();
}

void QueueProvider::add(std::shared_ptr<QueueItemProvider> item) {
  items_.push_back(std::move(item));
  notifyListeners();
}

// Compares ids, not objects, and the first match wins; items without form parameters are passed
// over. The pointer is borrowed from items_, so do not keep it across clear().
QueueItemProvider* QueueProvider::find(const FormParametersProvider& formParameters) const {
  for (const auto& item : items_) {
    if (item->formParameters() && item->formParameters()->id() == formParameters.id()) {
      return item.get();
    }
  }
  return nullptr;
}

void QueueProvider::setErrors(const FormParametersProvider& formParameters,
                              std::vector<pkg_core_ui::RVLogInfo> entries) {
  // A form that is not queued is skipped silently. The item notifies its own listeners; those of
  // the queue are not told.
  if (auto* item = find(formParameters)) item->setErrors(std::move(entries));
}

void QueueProvider::setWarnings(const FormParametersProvider& formParameters,
                                std::vector<pkg_core_ui::RVLogInfo> entries) {
  if (auto* item = find(formParameters)) item->setWarnings(std::move(entries));
}

void QueueProvider::clear() {
  if (items_.empty()) return;
  items_.clear();
  notifyListeners();
}

}  // namespace pkg_simple_runner
