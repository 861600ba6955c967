// The package manager: present when `brew` is found in its own folders or on
// the process's path (a failure is never remembered), and whether it reports
// outdated packages.
//
// For the start of the runner shell there is a background form that never
// blocks the UI thread and never raises:
//
//   services.brew().checkOutdatedAsync(window, [](bool outdated) { ... });
//
// It runs `brew outdated` (an argument list, no shell) on a pool thread with
// ServiceSettings::backgroundTimeout (30 s), after which the command is
// killed. `done` runs on the UI thread; it is dropped when `context` (a
// UI-thread object) is gone first. An absent package manager answers false quietly; one that
// cannot start or times out answers false and logs a warning. When `context`
// goes or the application quits, the command is killed at once, so quitting
// never waits for it.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>

#include "pkg_local_services/abstract_service.h"

class QObject;

namespace pkg_local_services {

class BrewService : public AbstractService {
 public:
  explicit BrewService(const ServiceSettings& s) : AbstractService(s) {}

  // Raises LocalServiceNotPresentException "BrewService is not initialized."
  // before a successful isPresent(); lets ProcessException pass.
  bool hasOutdatedFormulae();
  // A requested `stop` kills the command (ProcessStoppedException).
  bool hasOutdatedFormulae(std::chrono::milliseconds timeout, std::stop_token stop = {});

  void checkOutdatedAsync(QObject* context, std::function<void(bool outdated)> done);

 protected:
  bool checkPresence() override;

 private:
  pkg_core::Logger log_{"BrewService"};
};

}  // namespace pkg_local_services
