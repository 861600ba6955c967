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

}  // namespace pkg_run_status
