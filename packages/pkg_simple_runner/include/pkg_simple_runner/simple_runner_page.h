// The working area of the runner page: the application's form above the
// worker runner, with the progress panel laid over both while busy. The end
// of every run is announced on the frame's snack-bar host. The frame around
// it (app bar, footer) is the scaffold's.
//
//   auto* page = SimpleRunnerPage::create(form, formParametersOf, parent);
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "pkg_simple_runner/simple_runner_page_controller.h"
#include "pkg_simple_runner/worker_progress.h"
#include "pkg_simple_runner/worker_runner.h"
#include "pkg_state_management/rv_change_notifier.h"

namespace pkg_simple_runner {

class SimpleRunnerPage : public QWidget {
  Q_OBJECT

 public:
  using FormBuilder = std::function<QWidget*(QWidget* parent)>;
  using RunnerFactory = std::function<WorkerRunner*(bool busy, QWidget* parent)>;

  SimpleRunnerPage(SimpleRunnerPageEnvironment environment, const FormBuilder& form,
                   const RunnerFactory& makeRunner, QWidget* parent);
  ~SimpleRunnerPage() override;

  // `parent` must sit below the shared objects.
  static SimpleRunnerPage* create(const FormBuilder& form,
                                  const WorkerRunner::FormParametersOf& formParametersOf,
                                  QWidget* parent);

  SimpleRunnerPageController& controller() { return *controller_; }
  WorkerRunner* runner() const { return runner_; }
  // Present only while busy.
  WorkerProgress* progress() const { return progress_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void placeProgress();
  void clearSnackBars();
  void showSnackBar(const QString& text, bool error, int durationMs, bool warning = false);

  SimpleRunnerPageController* controller_;
  std::shared_ptr<BusyProvider> busy_;
  pkg_state_management::RVChangeNotifier::ListenerId busyListener_ = 0;
  QWidget* body_ = nullptr;
  WorkerRunner* runner_ = nullptr;
  QPointer<WorkerProgress> progress_;
};

}  // namespace pkg_simple_runner
