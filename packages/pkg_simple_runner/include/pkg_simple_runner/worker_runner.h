// The lower half of the runner page: the run log, the breadcrumb trail and
// the Start button, over a WorkerRunnerController.
//
//   auto* runner = WorkerRunner::create(busy, formParametersOf, parent);
//
// create() takes the event bus, the Worker, the busy, form-valid and queue
// notifiers and the build version from the providers above `parent`, the
// application's form parameters through `formParametersOf`, and the runner
// texts from the localisation scope.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "pkg_simple_runner/run_status_providers.h"
#include "pkg_simple_runner/worker_runner_controller.h"
#include "pkg_state_management/rv_change_notifier.h"

class QLabel;

namespace pkg_widgets {
class RVFilledButton;
class RVLogViewer;
}  // namespace pkg_widgets

namespace pkg_simple_runner {

class WorkerRunner : public QWidget {
  Q_OBJECT

 public:
  using FormParametersOf = std::function<std::shared_ptr<FormParametersProvider>(const QObject*)>;

  // The run log shows only this many newest entries while busy.
  static constexpr double kBusyLimit = 100;

  WorkerRunner(WorkerRunnerEnvironment environment, std::shared_ptr<BusyProvider> busyProvider,
               std::shared_ptr<MyFormIsValidProvider> valid, bool busy, QWidget* parent);
  ~WorkerRunner() override;

  // `parent` must sit below the shared objects.
  static WorkerRunner* create(bool busy, const FormParametersOf& formParametersOf, QWidget* parent);

  WorkerRunnerController& controller() { return *controller_; }
  // The flag the page read when it built the runner: only the label of Start.
  void setBusy(bool busy);

  // Null while busy.
  pkg_widgets::RVFilledButton* startButton() const { return start_; }
  QString crumbsText() const;
  QString toastText() const;
  pkg_widgets::RVLogViewer* logViewer() const { return logViewer_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void scheduleRefresh();
  void showToast(const QString& message);
  void placeToast();

  WorkerRunnerController* controller_;
  std::shared_ptr<BusyProvider> busyProvider_;
  std::shared_ptr<MyFormIsValidProvider> valid_;
  bool busy_;
  bool refreshPending_ = false;
  pkg_widgets::RVLogViewer* logViewer_ = nullptr;
  QLabel* crumbs_ = nullptr;
  QWidget* startHolder_ = nullptr;
  pkg_widgets::RVFilledButton* start_ = nullptr;
  QLabel* toast_ = nullptr;
  int toastGeneration_ = 0;
  std::vector<std::pair<std::shared_ptr<pkg_state_management::RVChangeNotifier>,
                        pkg_state_management::RVChangeNotifier::ListenerId>>
      listening_;
};

}  // namespace pkg_simple_runner
