#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "pkg_core_ui/rv_log_info.h"
#include "pkg_simple_runner/form_parameters_provider.h"
#include "pkg_simple_runner/run_log.h"

namespace pkg_simple_runner::testing {

// Turns the event loop until `done` holds or five seconds pass.
inline bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A few turns, for what must NOT happen.
inline void settle(int turns = 20) {
  for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
}

// A form whose validity and user name the test sets.
class TestForm : public FormParametersProvider {
 public:
  bool doValidate(QWidget*) override {
    ++validations;
    return valid;
  }
  bool valid = true;
  int validations = 0;
  std::optional<std::string> name;

 protected:
  std::optional<std::string> userName() const override { return name; }
};

inline std::vector<std::string> logMessages() {
  std::vector<std::string> out;
  for (const auto& entry : RunLog::store().messages()) out.push_back(entry.message());
  return out;
}

inline std::vector<std::string> crumbTexts() {
  std::vector<std::string> out;
  for (const auto& crumb : RunLog::crumbs()) out.push_back(crumb.text);
  return out;
}

}  // namespace pkg_simple_runner::testing
