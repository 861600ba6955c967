/*
 * Stacks the application's form over the worker runner and ties both to the page's controller. The
 * constructor goes from controller to model scope, form and runner, and only then subscribes to
 * snack-bar signals and to the shared busy state. A change of that state ends in refresh(), which
 * passes it to the runner and makes or drops the progress panel floating over the body. Snack bars
 * go another way: the controller signals them and the page hands them to the host found from
 * itself.
 */
#include "pkg_simple_runner/simple_runner_page.h"

#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <chrono>

#include "pkg_application_scaffold/rv_snack_bars.h"
#include "pkg_core/exception_text.h"
#include "pkg_core/logging.h"
#include "pkg_simple_runner/simple_runner_text.h"
#include "pkg_simple_runner/worker_progress.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_state_management/rv_provider.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_widgets/rv_log_viewer_model.h"

namespace pkg_simple_runner {

using pkg_application_scaffold::RVSnackBarHost;
using pkg_state_management::RVMultiProvider;
using pkg_state_management::RVProvider;

namespace {

QColor toQColor(pkg_themes::RVColor c) { return QColor(c.red(), c.green(), c.blue(), c.alpha()); }

const QColor kErrorRed(0xDC, 0x35, 0x45);
const QColor kSnackDefault(0x32, 0x32, 0x32);

}  // namespace

// The lookups start at the parent because the page does not exist yet. The bus goes in as a bare
// pointer, so the provided object must outlive its use by the controller.
SimpleRunnerPage* SimpleRunnerPage::create(const FormBuilder& form,
                                           const WorkerRunner::FormParametersOf& formParametersOf,
                                           QWidget* parent) {
  SimpleRunnerPageEnvironment env;
  env.bus = &RVProvider<RVEventBus>::of(parent);
  env.busy = RVProvider<BusyProvider>::sharedOf(parent);
  return new SimpleRunnerPage(
      std::move(env), form,
      [formParametersOf](bool busy, QWidget* p) {
        return WorkerRunner::create(busy, formParametersOf, p);
      },
      parent);
}

SimpleRunnerPage::SimpleRunnerPage(SimpleRunnerPageEnvironment environment, const FormBuilder& form,
                                   const RunnerFactory& makeRunner, QWidget* parent)
    : QWidget(parent), busy_(environment.busy) {
  if (!environment.texts) {
    environment.texts = [this] { return SimpleRunnerText::sharedOf(this); };
  }
  controller_ = new SimpleRunnerPageController(std::move(environment), this);
  auto model = controller_->sharedModel();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The page model is offered to the subtree; the controller owns it.
  auto* scope =
      new RVMultiProvider({RVProvider<SimpleRunnerPageModel>{
                              .create = [model](QWidget*) { return model; }, .dispose = false}},
                          {}, this);
  outer->addWidget(scope);
  body_ = new QWidget(scope);
  scope->setChild(body_);
  auto* area = new QVBoxLayout(body_);
  area->setContentsMargins(20, 10, 20, 20);
  area->setSpacing(10);
  // An empty function or a null result just leaves the form out; the runner is still built below.
  if (form) {
    try {
      if (QWidget* built = form(body_)) area->addWidget(built);
    } catch (...) {
      // The window says what went wrong instead of waiting for ever.
      const std::string why = pkg_core::describe(std::current_exception());
      pkg_core::Logger("SimpleRunnerPage").severe("Building the form failed", why);
      auto* failure = new QLabel(QString::fromStdString(why), body_);
      failure->setObjectName(QStringLiteral("formFailure"));
      failure->setTextFormat(Qt::PlainText);
      failure->setWordWrap(true);
      QPalette palette = failure->palette();
      palette.setColor(QPalette::WindowText, kErrorRed);
      failure->setPalette(palette);
      area->addWidget(failure);
    }
  }
  // Must exist before refresh(), which uses it without a null check. Stretch 1 gives it the height
  // the form leaves over.
  runner_ = makeRunner(busy_->busy(), body_);
  area->addWidget(runner_, 1);

  connect(controller_, &SimpleRunnerPageController::snackBarsCleared, this,
          [this] { clearSnackBars(); });
  connect(controller_, &SimpleRunnerPageController::snackBarRequested, this,
          [this](const QString& text, bool error, int ms, bool warning) {
            showSnackBar(text, error, ms, warning);
          });

  busyListener_ = busy_->addListener([this] { refresh(); });
  // Covers a page built while work is already running: without this call the panel would wait for
  // the next change.
  refresh();
}

// The busy object is shared and can outlive the page; a listener left behind would call refresh()
// on a destroyed page.
SimpleRunnerPage::~SimpleRunnerPage() { busy_->removeListener(busyListener_); }

void SimpleRunnerPage::refresh() {
  try {
    const bool busy = busy_->busy();
    runner_->setBusy(busy);
    if (busy && !progress_) {
      progress_ = new WorkerProgress(body_);
      progress_->show();
    } else if (!busy && progress_) {
      // Deletion waits for the event loop, but the pointer is cleared at once, so placeProgress()
      // skips the old panel and a quick new start gets its own.
      progress_->deleteLater();
      progress_ = nullptr;
    }
    placeProgress();
  } catch (const std::exception& e) {
    pkg_core::Logger("SimpleRunnerPage").severe(e.what());
  }
}

void SimpleRunnerPage::clearSnackBars() {
  if (auto* host = RVSnackBarHost::of(this)) host->clearSnackBars();
}

void SimpleRunnerPage::showSnackBar(const QString& text, bool error, int durationMs, bool warning) {
  auto* host = RVSnackBarHost::of(this);
  if (!host) return;
  // Error wins over warning: with both flags set the bar stays red.
  QColor background = kErrorRed;
  if (!error && warning) {
    // The colour the log gives its warning lines.
    background = pkg_widgets::RVLogViewerModel::severityColor(pkg_core::ErrorSeverity::warning);
  } else if (!error) {
    const auto theme = pkg_themes::RVThemeScope::of(this);
    background = theme->snackBarTheme.backgroundColor
                     ? toQColor(*theme->snackBarTheme.backgroundColor)
                     : kSnackDefault;
  }
  host->show({text, background, std::chrono::milliseconds(durationMs)});
}

void SimpleRunnerPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeProgress();
}

void SimpleRunnerPage::placeProgress() {
  if (!progress_) return;
  const QSize size = progress_->sizeHint().expandedTo(progress_->minimumSize());
  // Centred in the body: 800 wide with a panel of 300 gives x = 250. A body narrower than the
  // panel gives a negative offset, so the panel sticks out on both sides.
  progress_->setGeometry(QRect(
      QPoint((body_->width() - size.width()) / 2, (body_->height() - size.height()) / 2), size));
  progress_->raise();
}

}  // namespace pkg_simple_runner
