/*
 * Stores new state before notifying, so listeners that read back see the new value.
 */
#include "pkg_run_status/run_status_providers.h"

namespace pkg_run_status {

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
  // A run registered with a null flag cannot be stopped this way.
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
  // Without the flag, stopRequested() answers false again after a stopped run.
  stop_.reset();
  notifyListeners();
}

}  // namespace pkg_run_status
