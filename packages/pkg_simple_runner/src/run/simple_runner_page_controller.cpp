/*
 * Turns the run's bus events into what the page shows: the busy flag, the progress values in the
 * model and the snack bar signals. A busy event raises the flag and empties the bar, progress
 * events move it, and a ready event lowers the flag, fills the bar and announces the outcome. The
 * flag changes at once, while the bar resets wait for a queued step.
 */
#include "pkg_simple_runner/simple_runner_page_controller.h"

#include <QMetaObject>
#include <stdexcept>

#include "pkg_core/logging.h"
#include "run/queued_step.h"

namespace pkg_simple_runner {

SimpleRunnerPageController::SimpleRunnerPageController(SimpleRunnerPageEnvironment environment,
                                                       QObject* parent)
    : QObject(parent),
      env_(std::move(environment)),
      model_(std::make_shared<SimpleRunnerPageModel>()) {
  // Checked before the bus is dereferenced below and before any handler can reach for the flag.
  if (env_.bus == nullptr || !env_.busy) {
    throw std::invalid_argument("The runner page needs the event bus and the busy flag");
  }
  RVEventBus& bus = *env_.bus;
  subscriptions_.push_back(bus.on<BusyEvent>([this](const BusyEvent&) { onBusy(); }));
  subscriptions_.push_back(bus.on<ReadyEvent>([this](const ReadyEvent& e) { onReady(e); }));
  // A press of Start that started nothing is answered where it is seen.
  subscriptions_.push_back(bus.on<NotStartedEvent>([this](const NotStartedEvent& e) {
    emit snackBarsCleared();
    emit snackBarRequested(QString::fromStdString(e.reason), true, kSnackBarMs);
  }));
  subscriptions_.push_back(
      bus.on<ProgressEvent>([this](const ProgressEvent& e) { onProgress(e); }));
  // Nothing sends page images yet.
  subscriptions_.push_back(bus.on<ProgressImageEvent>([](const ProgressImageEvent&) {}));
}

SimpleRunnerPageController::~SimpleRunnerPageController() {
  model_->dispose();
  // The handlers capture this object, so they are cancelled before its members go.
  subscriptions_.clear();
}

void SimpleRunnerPageController::later(std::function<void()> step) {
  // Queued with this object as context: a step still waiting when the page goes is dropped.
  queueStep(this, pkg_core::Logger("SimpleRunnerPage"), "A page step", std::move(step));
}

void SimpleRunnerPageController::resetProgress(int current) {
  model_->setCurrent(current);
  // Against a total of 1, a current of 0 gives an empty bar and 1 a full one.
  model_->setTotal(1);
}

void SimpleRunnerPageController::onBusy() {
  env_.busy->setBusy(true);
  // Nothing done yet: the bar starts empty, never full while work remains.
  later([this] { resetProgress(0); });
  emit snackBarsCleared();
}

void SimpleRunnerPageController::onReady(const ReadyEvent& event) {
  env_.busy->setBusy(false);
  // Copied out because the queued step runs after the event reference has ended.
  const bool aborted = event.aborted;
  const bool withErrors = event.withErrors;
  const bool withWarnings = event.withWarnings;
  later([this, aborted, withErrors, withWarnings] {
    resetProgress(1);
    emit snackBarsCleared();
    std::shared_ptr<const SimpleRunnerText> texts = env_.texts ? env_.texts() : nullptr;
    // Without a text source, or when it returns null, the announcement falls back to English.
    if (!texts) texts = std::make_shared<SimpleRunnerTextEn>();
    // A failed run, or one whose log holds errors or warnings, is never
    // announced as ready: files left out would pass unnoticed.
    const std::string text = aborted        ? texts->processingAborted()
                             : withErrors   ? texts->completedWithErrors()
                             : withWarnings ? texts->completedWithWarnings()
                                            : texts->ready() + "...";
    // Warnings count only when nothing worse happened: an aborted run with warnings sends error
    // true and the last argument false.
    const bool error = aborted || withErrors;
    emit snackBarRequested(QString::fromStdString(text), error, kSnackBarMs,
                           !error && withWarnings);
  });
}

void SimpleRunnerPageController::onProgress(const ProgressEvent& event) {
  // The secondary counts have their own pair in the model and must not move the primary bar.
  if (event.secondary) {
    model_->setSecondary(event.current, event.total);
    return;
  }
  model_->setCurrent(event.current);
  model_->setTotal(event.total);
}

}  // namespace pkg_simple_runner
