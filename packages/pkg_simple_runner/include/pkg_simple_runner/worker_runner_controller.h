// The logic behind the worker runner, without widgets: Start, the run's port,
// the end or failure of a run, and the handlers of the bus events.
//
// How a run's messages are ordered on the UI thread (all of it one Qt
// posted-event queue, first in, first out):
// - the port is drained by a chain of queued steps, one message per step;
//   each step queues the next only after handling its message, so the bus
//   events and store actions that message caused come before the next one;
// - bus events fired before a message was sent were queued before its step;
// - the job's end is queued by the worker thread after its last message and
//   is handled only once the port is empty, one turn later still, so every
//   line and event of the job has landed in the run log first;
// - the log file is written then, with the closing lines, before they and the
//   ready event are shown.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pkg_core/file_output.h"
#include "pkg_core/rv_build_version.h"
#include "pkg_simple_runner/background_worker.h"
#include "pkg_simple_runner/form_parameters_provider.h"
#include "pkg_simple_runner/run_status_providers.h"
#include "pkg_simple_runner/rv_event_bus.h"
#include "pkg_simple_runner/simple_runner_text.h"
#include "pkg_simple_runner/worker.h"
#include "pkg_simple_runner/worker_runner_model.h"

namespace pkg_simple_runner {

// What the controller takes from the shared objects.
struct WorkerRunnerEnvironment {
  RVEventBus* bus = nullptr;
  Worker worker;
  std::shared_ptr<FormParametersProvider> formParameters;
  std::shared_ptr<QueueProvider> queue;
  // Told of each run from Start until its log file is written; the
  // controller makes its own when none is shared.
  std::shared_ptr<RunControlProvider> runControl;
  std::optional<pkg_core::RVBuildVersion> buildVersion;
  // The runner texts of the current language.
  std::function<std::shared_ptr<const SimpleRunnerText>()> texts;
  // Handed to the application's validation and parameters callback.
  QPointer<QWidget> context;
  BackgroundWorker* backgroundWorker = nullptr;  // the process-wide one when null
  // How long a run's port is still read after the run has ended.
  std::chrono::milliseconds portLinger{5000};
};

class WorkerRunnerController : public QObject {
  Q_OBJECT

 public:
  explicit WorkerRunnerController(WorkerRunnerEnvironment environment, QObject* parent = nullptr);
  ~WorkerRunnerController() override;

  WorkerRunnerModel& model() { return *model_; }
  std::shared_ptr<WorkerRunnerModel> sharedModel() const { return model_; }
  const WorkerRunnerEnvironment& environment() const { return env_; }

  // Start. Ignored while a run is in progress: the guard is set here, at the
  // press, and released only when the run (with its log file) has ended.
  // A form that cannot run, or an output folder that cannot be written, gets
  // one line in the run log and a NotStartedEvent, and no run starts.
  void process();
  bool isRunning() const { return running_; }
  // Why the run could not write in `folder` (missing, read-only, full,
  // keeping every file made there, taking none), worded to stand in
  // folderNotWritable.
  static std::optional<std::string> writeProblemOf(const std::string& folder,
                                                   const SimpleRunnerText& texts,
                                                   const pkg_core::FolderWriteCalls& calls = {});
  // Asks the running job to stop between its units of work; false when no
  // run is under way. The run then ends "Stopped" and writes its log file.
  bool requestStop();

 signals:
  // A failure that crossed the port whole: shown as a toast.
  void toastRequested(const QString& message);
  // The run has ended; its log file (if any) was written before its end was
  // shown.
  void runEnded(bool aborted);

 private:
  struct Run;

  // A press of Start that starts nothing: its line, and the event the page
  // shows it by.
  void notStarted(pkg_core::ErrorSeverity severity, const std::string& reason);
  void handle(const std::shared_ptr<Run>& run, RunMessage message);
  void drainStep(const std::shared_ptr<Run>& run);
  void scheduleDrain(const std::shared_ptr<Run>& run);
  void afterPortSettles(const std::shared_ptr<Run>& run, std::function<void()> then);
  void onJobDone(const std::shared_ptr<Run>& run, std::exception_ptr failure);
  void complete(const std::shared_ptr<Run>& run);
  void fail(const std::shared_ptr<Run>& run, std::exception_ptr error);
  // The run log and `closing` into the log file; the line that says it was
  // not written, if it was not.
  std::optional<std::string> writeLogFile(const std::shared_ptr<Run>& run,
                                          const SimpleRunnerText& texts,
                                          const std::vector<pkg_core_ui::RVLogInfo>& closing);
  static std::vector<pkg_core_ui::RVLogInfo> closingLines(const SimpleRunnerText& texts,
                                                          const std::string& duration, bool stopped,
                                                          bool aborted, bool hasErrors,
                                                          bool hasWarnings);
  void endRun(const std::shared_ptr<Run>& run, bool aborted);
  void onException(const ExceptionEvent& event);
  std::shared_ptr<const SimpleRunnerText> texts() const;
  // Runs `step` on this object's thread on a later turn, if this still exists.
  void later(std::function<void()> step);

  WorkerRunnerEnvironment env_;
  std::shared_ptr<WorkerRunnerModel> model_;
  std::vector<RVEventSubscription> subscriptions_;
  std::vector<std::shared_ptr<Run>> runs_;  // ports still read
  bool running_ = false;
};

}  // namespace pkg_simple_runner
