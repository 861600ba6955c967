#include "pkg_simple_runner/worker_runner_controller.h"

// Start, in order: validate the form, write its form file, open the run's
// port, build the parameters, delete the old log file, announce the run, send
// the header lines, hand the job to the background worker. The end: drain the
// port, write the log file with the closing lines, then show them. A failure
// anywhere after the port is open takes the failure path and ends the run.

#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "pkg_core/file_extension.h"
#include "pkg_core/file_output.h"
#include "pkg_core/logging.h"
#include "pkg_simple_runner/line_rule.h"
#include "pkg_simple_runner/run_log.h"
#include "pkg_simple_runner/send_port_extension.h"
#include "run/queued_step.h"

namespace pkg_simple_runner {
namespace {

using pkg_core::ErrorSeverity;

pkg_core::Logger& logger() {
  static pkg_core::Logger log("WorkerRunner");
  return log;
}

// A system's reason in the run's language; any other failure as it says.
std::string reasonOf(const std::exception& e, const SimpleRunnerText& texts) {
  if (const auto* system = dynamic_cast<const std::system_error*>(&e)) {
    if (system->code().category() == std::generic_category() ||
        system->code().category() == std::system_category()) {
      return texts.systemReason(system->code().value());
    }
    return system->code().message();
  }
  return e.what();
}

// Reaches the controller from other threads; detached before it goes, so a
// late job never posts to a deleted object.
struct RunLink {
  explicit RunLink(QObject* target) : target(target) {}
  void post(std::function<void()> step) {
    std::lock_guard lock(mutex);
    if (target != nullptr) QMetaObject::invokeMethod(target, std::move(step), Qt::QueuedConnection);
  }
  void detach() {
    std::lock_guard lock(mutex);
    target = nullptr;
  }
  std::mutex mutex;
  QObject* target;
};

}  // namespace

struct WorkerRunnerController::Run {
  std::unique_ptr<ReceivePort> port;
  SendPort sendPort;
  std::shared_ptr<RunLink> link;
  std::atomic<bool> drainPending{false};
  std::shared_ptr<const SimpleRunnerText> texts;
  std::shared_ptr<WorkerParameters> parameters;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> complete = std::make_shared<std::atomic<bool>>(false);
  // Whether the stop was asked for before the job returned; one asked for
  // later cut nothing short.
  std::atomic<bool> stoppedBeforeEnd{false};
  std::optional<std::string> logPath;
  std::chrono::steady_clock::time_point started;
  bool completing = false;
  bool failed = false;
  bool ended = false;
};

WorkerRunnerController::WorkerRunnerController(WorkerRunnerEnvironment environment, QObject* parent)
    : QObject(parent),
      env_(std::move(environment)),
      model_(std::make_shared<WorkerRunnerModel>(env_.buildVersion)) {
  if (env_.bus == nullptr) throw std::invalid_argument("The worker runner needs the event bus");
  if (!env_.formParameters) throw std::invalid_argument("The worker runner needs the form");
  if (env_.backgroundWorker == nullptr) env_.backgroundWorker = &BackgroundWorker::instance();
  if (!env_.runControl) env_.runControl = std::make_shared<RunControlProvider>();
  RVEventBus& bus = *env_.bus;
  subscriptions_.push_back(
      bus.on<ExceptionEvent>([this](const ExceptionEvent& event) { onException(event); }));
  subscriptions_.push_back(bus.on<ClearEvent>([this](const ClearEvent&) { model_->clear(); }));
  // Nothing sends these two yet; the runner listens so a sender has a place.
  subscriptions_.push_back(bus.on<ForwardToEvent>([](const ForwardToEvent&) {}));
  subscriptions_.push_back(bus.on<FormErrorEvent>([](const FormErrorEvent&) {}));
  subscriptions_.push_back(bus.on<FormInfoEvent>([this](const FormInfoEvent& event) {
    model_->addLogInfo(pkg_core_ui::RVLogInfo(event.severity, event.message, false));
  }));
  subscriptions_.push_back(
      bus.on<FormClearEvent>([this](const FormClearEvent&) { model_->clear(); }));
}

WorkerRunnerController::~WorkerRunnerController() {
  // Going while a job runs (the program quits): the job stops at its next
  // check, so the process does not wait on work nobody will see.
  if (running_) {
    logger().warning("The runner goes while a run is under way; the run is told to stop");
    env_.runControl->requestStop();
  }
  for (const auto& run : runs_) {
    run->link->detach();
    run->port->close();
  }
  model_->dispose();
  subscriptions_.clear();
}

std::shared_ptr<const SimpleRunnerText> WorkerRunnerController::texts() const {
  std::shared_ptr<const SimpleRunnerText> current = env_.texts ? env_.texts() : nullptr;
  return current ? current : std::make_shared<SimpleRunnerTextEn>();
}

void WorkerRunnerController::later(std::function<void()> step) {
  queueStep(this, logger(), "A runner step", std::move(step));
}

void WorkerRunnerController::notStarted(ErrorSeverity severity, const std::string& reason) {
  RunLog::add(severity, reason);
  env_.bus->fire(NotStartedEvent{reason});
  running_ = false;
}

void WorkerRunnerController::process() {
  if (running_) return;
  running_ = true;
  // Start always answers: a press that starts nothing says why, in the run
  // log and in the snack bar.
  FormParametersProvider& form = *env_.formParameters;
  try {
    form.notifyListeners();
    if (!form.doValidate(env_.context)) {
      notStarted(ErrorSeverity::warning,
                 form.notReadyReason(env_.context).value_or(texts()->notReady()));
      return;
    }
  } catch (const std::exception& e) {
    logger().severe(std::string("The form's validation failed: ") + e.what());
    notStarted(ErrorSeverity::error, e.what());
    return;
  }
  try {
    form.doWriteToGuiJson();
  } catch (const std::exception& e) {
    notStarted(ErrorSeverity::error, form.guiFile().value_or("--") + ": " + reasonOf(e, *texts()));
    return;
  }
  if (const auto logPath = form.logFile()) {
    // Checked before anything is cleared or started: a run that cannot
    // write would only end in errors after all its work.
    const std::string folder = std::filesystem::path(*logPath).parent_path().string();
    const auto current = texts();
    if (const auto problem = writeProblemOf(folder, *current)) {
      notStarted(ErrorSeverity::error, current->folderNotWritable(folder, *problem));
      return;
    }
  }

  auto run = std::make_shared<Run>();
  try {
    run->texts = texts();
  } catch (const std::exception& e) {
    logger().severe(std::string("No runner texts: ") + e.what());
    running_ = false;
    return;
  }
  run->port = std::make_unique<ReceivePort>();
  run->sendPort = run->port->sendPort();
  run->link = std::make_shared<RunLink>(this);
  runs_.push_back(run);
  try {
    std::weak_ptr<Run> weak = run;
    run->port->setWakeUp([this, weak, link = run->link] {
      auto current = weak.lock();
      if (current && !current->drainPending.exchange(true)) {
        link->post([this, current] { drainStep(current); });
      }
    });
    WorkerParameters base(run->sendPort, run->texts);
    run->parameters = env_.worker.parametersCallback
                          ? env_.worker.parametersCallback(env_.context, form, base)
                          : base.clone();
    if (!run->parameters) throw std::runtime_error("The application gave no run parameters");
    // Whatever the application copied, the job sees this run's flags.
    run->parameters->stop = run->stop;
    run->parameters->complete = run->complete;
    // Taken now: the folder may change while the run goes on.
    run->logPath = form.logFile();
    if (!run->logPath) throw std::runtime_error("The form has no output file");
    pkg_core::FileExtension::deleteSyncIfExists(*run->logPath);
    env_.runControl->runStarted(run->stop);
    env_.bus->fire(BusyEvent{});
    env_.bus->fire(ClearEvent{});
    const SendPort& port = run->sendPort;
    port.send(model_->logHeader());
    port.send(".");
    SendPortExtension::sendBreadCrumb(port, "Start");
    port.send("Start");
    port.send(".");
    run->started = std::chrono::steady_clock::now();
    env_.backgroundWorker->run(
        env_.worker, *run->parameters, [this, weak, link = run->link](std::exception_ptr failure) {
          if (auto current = weak.lock()) {
            current->stoppedBeforeEnd = current->stop->load() && !current->complete->load();
            link->post([this, current, failure] { onJobDone(current, failure); });
          }
        });
  } catch (...) {
    fail(run, std::current_exception());
  }
}

void WorkerRunnerController::scheduleDrain(const std::shared_ptr<Run>& run) {
  if (!run->drainPending.exchange(true)) later([this, run] { drainStep(run); });
}

void WorkerRunnerController::drainStep(const std::shared_ptr<Run>& run) {
  if (auto message = run->port->tryReceive()) {
    try {
      handle(run, std::move(*message));
    } catch (const std::exception& e) {
      logger().severe(std::string("A run message could not be handled: ") + e.what());
    }
  }
  // Cleared before looking, so a message sent meanwhile always gets a step.
  run->drainPending.store(false);
  if (run->port->hasMessage()) scheduleDrain(run);
}

void WorkerRunnerController::handle(const std::shared_ptr<Run>& /*run*/, RunMessage message) {
  std::visit(
      [this](auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, TextMessage>) {
          // The error word follows the language of this moment.
          for (auto& entry : logInfosOfText(value.text, *texts())) model_->addLogInfo(entry);
        } else if constexpr (std::is_same_v<T, pkg_core_ui::RVLogInfo>) {
          // Stamped as it lands, like the text lines: the job's entries were
          // made on its thread before the UI had shown the "Start" above them.
          model_->addLogInfo(
              pkg_core_ui::RVLogInfo(value.severity(), value.message(), value.bold()));
        } else if constexpr (std::is_same_v<T, ClearEvent>) {
          model_->clear();
        } else if constexpr (std::is_same_v<T, BreadCrumb>) {
          model_->addCrumb(std::move(value));
        } else {
          env_.bus->fire(std::move(value));
        }
      },
      message);
}

void WorkerRunnerController::afterPortSettles(const std::shared_ptr<Run>& run,
                                              std::function<void()> then) {
  if (run->port->hasMessage()) {
    scheduleDrain(run);
    later(
        [this, run, then = std::move(then)]() mutable { afterPortSettles(run, std::move(then)); });
    return;
  }
  // One turn more: the events and store actions of the last message land first.
  later(std::move(then));
}

void WorkerRunnerController::onJobDone(const std::shared_ptr<Run>& run,
                                       std::exception_ptr failure) {
  afterPortSettles(run, [this, run, failure] {
    if (failure) {
      fail(run, failure);
    } else {
      complete(run);
    }
  });
}

std::vector<pkg_core_ui::RVLogInfo> WorkerRunnerController::closingLines(
    const SimpleRunnerText& texts, const std::string& duration, bool stopped, bool aborted,
    bool hasErrors, bool hasWarnings) {
  std::vector<pkg_core_ui::RVLogInfo> lines;
  const auto text = [&](const std::string& line) {
    for (auto& entry : logInfosOfText(line, texts)) lines.push_back(std::move(entry));
  };
  text(".");
  // Neither the log, nor the trail, nor the snack bar says "Ready" for a
  // run that was stopped or whose log holds errors or warnings.
  if (stopped) {
    lines.emplace_back(ErrorSeverity::error, texts.stoppedTimed(duration));
  } else if (hasErrors || hasWarnings) {
    text(texts.endedTimed(duration));
  } else {
    text(texts.readyTimed(duration));
  }
  if (aborted) lines.emplace_back(ErrorSeverity::error, texts.processingAborted());
  if (!stopped) {
    if (hasErrors || hasWarnings) text(".");
    if (hasErrors) {
      lines.emplace_back(ErrorSeverity::error, texts.completedWithErrors(), true);
    } else if (hasWarnings) {
      lines.emplace_back(ErrorSeverity::warning, texts.completedWithWarnings(), true);
    }
  }
  return lines;
}

void WorkerRunnerController::complete(const std::shared_ptr<Run>& run) {
  if (run->completing || run->failed) return;
  run->completing = true;
  try {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - run->started)
                             .count();
    const auto texts =
        run->parameters->simpleRunnerText ? run->parameters->simpleRunnerText : run->texts;
    // Every line of the job is in the run log here; the closing lines are not yet.
    bool hasErrors = RunLog::hasErrors();
    const bool hasWarnings = RunLog::hasWarnings();
    std::vector<pkg_core_ui::RVLogInfo> errors = RunLog::errors();
    const std::vector<pkg_core_ui::RVLogInfo> warnings = RunLog::warnings();
    const bool stopped = run->stoppedBeforeEnd.load();
    const bool aborted = model_->aborting();
    const std::string duration = WorkerRunnerModel::formattedDuration(elapsed);
    // The log file is written with the closing lines before any of them is
    // shown: an end announced in the window is an end on record. A log file
    // that cannot be written is an error of the run, and the end says so.
    std::vector<pkg_core_ui::RVLogInfo> closing =
        closingLines(*texts, duration, stopped, aborted, hasErrors, hasWarnings);
    if (const auto problem = writeLogFile(run, *texts, closing)) {
      hasErrors = true;
      const pkg_core_ui::RVLogInfo line(ErrorSeverity::error, *problem);
      errors.push_back(line);
      closing = closingLines(*texts, duration, stopped, aborted, hasErrors, hasWarnings);
      closing.insert(closing.begin() + 1, line);
    }
    if (aborted && env_.queue) env_.queue->clear();
    if (env_.queue) {
      env_.queue->setErrors(*env_.formParameters, std::move(errors));
      env_.queue->setWarnings(*env_.formParameters, warnings);
    }
    for (auto& entry : closing) model_->addLogInfo(std::move(entry));
    model_->addCrumb(BreadCrumb{stopped       ? texts->stopped()
                                : hasErrors   ? texts->completedWithErrors()
                                : hasWarnings ? texts->completedWithWarnings()
                                              : texts->ready(),
                                false});
    env_.bus->fire(ReadyEvent{aborted || stopped, hasErrors, hasWarnings});
    model_->setAborting(false);
    // The port is empty: the ready event reaches its subscribers before the
    // run is reported ended.
    afterPortSettles(run, [this, run, aborted] { endRun(run, aborted); });
  } catch (...) {
    fail(run, std::current_exception());
  }
}

void WorkerRunnerController::fail(const std::shared_ptr<Run>& run, std::exception_ptr error) {
  if (run->failed || run->ended) return;
  run->failed = true;
  try {
    env_.bus->fire(ReadyEvent{true});
    model_->setAborting(true);
    const SendPort& port = run->sendPort;
    SendPortExtension::sendException(port, error);
    SendPortExtension::sendBreadCrumb(port, run->texts->error());
    port.send(".");
    SendPortExtension::sendError(port, run->texts->error());
    SendPortExtension::sendError(port, run->texts->processingAborted());
  } catch (const std::exception& e) {
    logger().severe(std::string("The failure of a run could not be reported: ") + e.what());
  }
  afterPortSettles(run, [this, run] { endRun(run, true); });
}

std::optional<std::string> WorkerRunnerController::writeLogFile(
    const std::shared_ptr<Run>& run, const SimpleRunnerText& texts,
    const std::vector<pkg_core_ui::RVLogInfo>& closing) {
  if (!run->logPath) return std::nullopt;
  try {
    std::string text;
    for (const auto& entry : RunLog::store().messages()) {
      text += entry.toString();
      text += '\n';
    }
    for (const auto& entry : closing) {
      text += entry.toString();
      text += '\n';
    }
    pkg_core::writeFileReplacing(*run->logPath, text);
    return std::nullopt;
  } catch (const pkg_core::FileOutputError& e) {
    // A folder removed during the run: that is the reason, not the step.
    std::error_code ignored;
    if (!std::filesystem::exists(std::filesystem::path(*run->logPath).parent_path(), ignored)) {
      return texts.logFileNotWritten(*run->logPath, std::nullopt, texts.folderNoLongerExists());
    }
    return texts.logFileNotWritten(*run->logPath, e.step(), texts.systemReason(e.code().value()));
  } catch (const std::exception& e) {
    return texts.logFileNotWritten(*run->logPath, std::nullopt, reasonOf(e, texts));
  }
}

void WorkerRunnerController::endRun(const std::shared_ptr<Run>& run, bool aborted) {
  if (run->ended) return;
  run->ended = true;
  running_ = false;
  env_.runControl->runEnded();
  QTimer::singleShot(env_.portLinger, this, [this, run] {
    run->port->close();
    run->link->detach();
    std::erase(runs_, run);
  });
  emit runEnded(aborted);
}

bool WorkerRunnerController::requestStop() {
  if (!running_) return false;
  return env_.runControl->requestStop();
}

std::optional<std::string> WorkerRunnerController::writeProblemOf(
    const std::string& folder, const SimpleRunnerText& texts,
    const pkg_core::FolderWriteCalls& calls) {
  const auto problem = pkg_core::folderWriteProblem(folder, calls);
  if (!problem) return std::nullopt;
  const std::string message = texts.systemReason(problem->error);
  switch (problem->step) {
    case pkg_core::FileOutputStep::replace:
    case pkg_core::FileOutputStep::remove:
      return texts.filesKeptThere(message);
    case pkg_core::FileOutputStep::create:
      // Not a matter of access rights: the folder takes no new name at all.
      if (problem->error == EPERM) return texts.nothingMadeThere(message);
      break;
    case pkg_core::FileOutputStep::write:
      break;
  }
  return message;
}

void WorkerRunnerController::onException(const ExceptionEvent& event) {
  const std::string message = event.message.empty() ? "--" : event.message;
  model_->addLogInfo(pkg_core_ui::RVLogInfo(ErrorSeverity::error, message, true));
  if (!event.stackTrace.empty()) {
    for (auto& line : splitLines(event.stackTrace)) {
      if (!line.empty()) model_->addLogInfo(pkg_core_ui::RVLogInfo(ErrorSeverity::error, line));
    }
  }
  emit toastRequested(QString::fromStdString(message));
}

}  // namespace pkg_simple_runner
