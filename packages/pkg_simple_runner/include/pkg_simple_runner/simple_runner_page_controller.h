// The logic of the runner page, without widgets: it turns the run events into
// the busy flag, the progress model and the snack bars of Start and of the
// end of a run.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "pkg_simple_runner/run_events.h"
#include "pkg_simple_runner/run_status_providers.h"
#include "pkg_simple_runner/rv_event_bus.h"
#include "pkg_simple_runner/simple_runner_page_model.h"
#include "pkg_simple_runner/simple_runner_text.h"

namespace pkg_simple_runner {

struct SimpleRunnerPageEnvironment {
  RVEventBus* bus = nullptr;
  std::shared_ptr<BusyProvider> busy;
  // The runner texts of the current language.
  std::function<std::shared_ptr<const SimpleRunnerText>()> texts;
};

class SimpleRunnerPageController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kSnackBarMs = 15000;

  explicit SimpleRunnerPageController(SimpleRunnerPageEnvironment environment,
                                      QObject* parent = nullptr);
  ~SimpleRunnerPageController() override;

  SimpleRunnerPageModel& model() { return *model_; }
  std::shared_ptr<SimpleRunnerPageModel> sharedModel() const { return model_; }
  const SimpleRunnerPageEnvironment& environment() const { return env_; }

 signals:
  // Every snack bar of the frame is to go.
  void snackBarsCleared();
  // The end of a run: "Ready..." ("Klaar..."), "Completed with warnings"
  // in the warning colour, or "Completed with errors" or the abort text in
  // the error colour; and why a press of Start started nothing, in the error
  // colour.
  void snackBarRequested(const QString& text, bool error, int durationMs, bool warning = false);

 private:
  void onBusy();
  void onReady(const ReadyEvent& event);
  void onProgress(const ProgressEvent& event);
  void resetProgress(int current);
  void later(std::function<void()> step);

  SimpleRunnerPageEnvironment env_;
  std::shared_ptr<SimpleRunnerPageModel> model_;
  std::vector<RVEventSubscription> subscriptions_;
};

}  // namespace pkg_simple_runner
