/*
 * Builds a runner panel and keeps it current: a log view on top, a bar with breadcrumbs and a
 * Start button below it, and a toast that floats over them. create() looks up the collaborators
 * from the parent widget and hands them to the constructor, which builds the widgets once and
 * subscribes to the notifiers. Their notifications go through scheduleRefresh(), which folds a
 * burst into one queued refresh(), and that re-reads the providers and the model instead of being
 * told what changed. Pressing Start calls the controller, whose toastRequested signal comes back
 * to showToast().
 */
#include "pkg_simple_runner/worker_runner.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "pkg_application_scaffold/rv_snack_bars.h"
#include "pkg_core/logging.h"
#include "pkg_core_ui/color_extension.h"
#include "pkg_core_ui/rv_localizations.h"
#include "pkg_simple_runner/simple_runner_text.h"
#include "pkg_simple_runner/worker_runner_model.h"
#include "pkg_state_management/rv_provider.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_widgets/rv_filled_button.h"
#include "pkg_widgets/rv_log_viewer.h"

namespace pkg_simple_runner {
namespace {

using pkg_state_management::RVProvider;

QColor toQColor(pkg_themes::RVColor c) { return QColor(c.red(), c.green(), c.blue(), c.alpha()); }

const QColor kStartGreen(0x19, 0x87, 0x54);

// `over` with its alpha painted on the opaque `base`.
QColor blended(const QColor& base, const QColor& over) {
  // The result is opaque, as fromRgbF() takes alpha as 1 by default. With an alpha of 0.28, a base
  // channel of 1.0 and an over channel of 0.5 give 0.72 + 0.14 = 0.86.
  const double a = over.alphaF();
  return QColor::fromRgbF(base.redF() * (1 - a) + over.redF() * a,
                          base.greenF() * (1 - a) + over.greenF() * a,
                          base.blueF() * (1 - a) + over.blueF() * a);
}

// The framed box of the runner: border in the primary colour, radius 5.
class RunnerFrame : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // Exceptions are logged and stopped here, because Qt does not support them passing through its
  // event handlers.
  void paintEvent(QPaintEvent*) override {
    try {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(toQColor(pkg_themes::RVThemeScope::of(this)->colorScheme.primary), 1));
      painter.setBrush(Qt::NoBrush);
      // Half a pixel inward on each side centres the 1-pixel pen on the outermost pixels: a width
      // of 100 is drawn from 0.5 to 99.5, so the line is neither clipped nor smeared over two
      // pixels.
      painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    } catch (const std::exception& e) {
      pkg_core::Logger("WorkerRunner").severe(e.what());
    }
  }
};

}  // namespace

// Lookups start at the parent, since the runner does not exist yet. The form parameters stay unset
// without a lookup function, and the build version keeps its default when maybeOf() finds none.
WorkerRunner* WorkerRunner::create(bool busy, const FormParametersOf& formParametersOf,
                                   QWidget* parent) {
  WorkerRunnerEnvironment env;
  env.bus = &RVProvider<RVEventBus>::of(parent);
  env.worker = RVProvider<Worker>::of(parent);
  if (formParametersOf) env.formParameters = formParametersOf(parent);
  env.queue = RVProvider<QueueProvider>::sharedOf(parent);
  env.runControl = RVProvider<RunControlProvider>::sharedOf(parent);
  if (auto* version = RVProvider<pkg_core::RVBuildVersion>::maybeOf(parent)) {
    env.buildVersion = *version;
  }
  return new WorkerRunner(std::move(env), RVProvider<BusyProvider>::sharedOf(parent),
                          RVProvider<MyFormIsValidProvider>::sharedOf(parent), busy, parent);
}

WorkerRunner::WorkerRunner(WorkerRunnerEnvironment environment,
                           std::shared_ptr<BusyProvider> busyProvider,
                           std::shared_ptr<MyFormIsValidProvider> valid, bool busy, QWidget* parent)
    : QWidget(parent),
      busyProvider_(std::move(busyProvider)),
      valid_(std::move(valid)),
      busy_(busy) {
  // These defaults need this, so they are filled in here and not in create(), and before the
  // environment is moved into the controller. The texts are a function, so each call looks them up
  // anew.
  if (!environment.texts) environment.texts = [this] { return SimpleRunnerText::sharedOf(this); };
  if (!environment.context) environment.context = this;
  controller_ = new WorkerRunnerController(std::move(environment), this);
  const auto theme = pkg_themes::RVThemeScope::of(parent);
  const QColor primary = toQColor(theme->colorScheme.primary);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* frame = new RunnerFrame(this);
  outer->addWidget(frame);
  auto* column = new QVBoxLayout(frame);
  // One pixel of margin keeps the children off the border, which they would otherwise cover, as Qt
  // paints children over their parent.
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);

  // The log is unlimited when idle and capped at kBusyLimit when busy. refresh() makes the same
  // choice again, so change both together.
  const bool idle = busyProvider_->isNotBusy();
  logViewer_ = new pkg_widgets::RVLogViewer(
      WorkerRunnerModel::store(), idle ? pkg_widgets::RVLogViewer::kUnlimited : kBusyLimit,
      idle ? std::optional(pkg_widgets::RVScrollPhysics::bouncing) : std::nullopt, frame);
  logViewer_->setAutoFillBackground(true);
  QPalette palette = logViewer_->palette();
  palette.setColor(QPalette::Window,
                   toQColor(theme->dialogTheme.backgroundColor.value_or(theme->canvasColor)));
  logViewer_->setPalette(palette);
  column->addWidget(logViewer_, 1);

  auto* line = new QFrame(frame);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette linePalette = line->palette();
  linePalette.setColor(QPalette::Window, primary);
  line->setPalette(linePalette);
  column->addWidget(line);

  auto* bar = new QWidget(frame);
  bar->setAutoFillBackground(true);
  QPalette barPalette = bar->palette();
  // The tint is translucent, so the bar's visible colour is a mix with what lies behind it. That
  // is why the breadcrumb colour is chosen against blended() and not against the tint itself.
  QColor tint = primary;
  tint.setAlphaF(0.28);
  barPalette.setColor(QPalette::Window, tint);
  bar->setPalette(barPalette);
  bar->setMinimumHeight(52);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(10, 6, 10, 6);
  row->setSpacing(20);
  crumbs_ = new QLabel(bar);
  // Without this QLabel guesses the format, and text that looks like markup would be rendered as
  // rich text.
  crumbs_->setTextFormat(Qt::PlainText);
  crumbs_->setWordWrap(true);
  QPalette crumbPalette = crumbs_->palette();
  // On the dark theme's near-black bar the breadcrumbs' black does not read.
  crumbPalette.setColor(QPalette::WindowText,
                        pkg_core_ui::ColorExtension::readableOn(
                            toQColor(theme->colorScheme.onSecondary),
                            blended(toQColor(theme->scaffoldBackgroundColor), tint)));
  crumbs_->setPalette(crumbPalette);
  row->addWidget(crumbs_, 1);
  // The holder keeps the button's place in the row, so refresh() can remove and recreate the
  // button without touching the bar's layout.
  startHolder_ = new QWidget(bar);
  auto* holder = new QHBoxLayout(startHolder_);
  holder->setContentsMargins(0, 0, 0, 0);
  row->addWidget(startHolder_, 0, Qt::AlignRight | Qt::AlignVCenter);
  column->addWidget(bar);

  // The toast is in no layout, so its size and position come from placeToast() alone.
  toast_ = new QLabel(this);
  toast_->setTextFormat(Qt::PlainText);
  toast_->setWordWrap(true);
  toast_->setContentsMargins(10, 10, 10, 10);
  toast_->setStyleSheet("background: #DC3545; color: white; border-radius: 5px; font-size: 15pt;");
  toast_->hide();
  connect(controller_, &WorkerRunnerController::toastRequested, this,
          [this](const QString& message) { showToast(message); });

  // Null notifiers are skipped, so optional ones can be passed unchecked. The shared pointer is
  // stored beside the listener id, which keeps the notifier alive until the destructor has
  // unregistered.
  const auto listen = [this](std::shared_ptr<pkg_state_management::RVChangeNotifier> notifier) {
    if (!notifier) return;
    const auto id = notifier->addListener([this] { scheduleRefresh(); });
    listening_.emplace_back(std::move(notifier), id);
  };
  listen(busyProvider_);
  listen(valid_);
  listen(controller_->environment().queue);
  listen(controller_->environment().formParameters);
  listen(controller_->sharedModel());
  // The Start label is in the language of the moment: a switch relabels it.
  pkg_core_ui::RVLocalizations::watch(this, [this] { scheduleRefresh(); });
  refresh();
}

// The callbacks capture this and the notifiers can outlive the widget, so a listener left behind
// would call into a destroyed object.
WorkerRunner::~WorkerRunner() {
  for (auto& [notifier, id] : listening_) notifier->removeListener(id);
}

// This flag is separate from busyProvider_: it leaves Start in place but disabled and relabelled,
// while a busy provider removes the button.
void WorkerRunner::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  scheduleRefresh();
}

QString WorkerRunner::crumbsText() const { return crumbs_->text(); }

// isHidden() reads the toast's own state, so the text is also reported while the window around it
// is not on screen.
QString WorkerRunner::toastText() const { return toast_->isHidden() ? QString() : toast_->text(); }

// Refreshes run on a later turn: a notification may come from inside the
// Start button's own press, and the button must not go away under it.
void WorkerRunner::scheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the refresh, so a notification that arrives during it queues another pass
        // instead of being lost. With this widget as the context object, Qt drops the call if the
        // widget is gone by then.
        refreshPending_ = false;
        refresh();
      },
      Qt::QueuedConnection);
}

void WorkerRunner::refresh() {
  try {
    const bool idle = busyProvider_->isNotBusy();
    logViewer_->setLimit(idle ? pkg_widgets::RVLogViewer::kUnlimited : kBusyLimit);
    logViewer_->setPhysics(idle ? std::optional(pkg_widgets::RVScrollPhysics::bouncing)
                                : std::nullopt);
    QStringList crumbs;
    for (const auto& crumb : WorkerRunnerModel::crumbs()) {
      crumbs << QString::fromStdString(crumb.text);
    }
    crumbs_->setText(crumbs.join(QStringLiteral("  \u203A  ")));

    if (!idle) {
      // Deletion waits for the event loop, but the pointer is cleared at once, so the next idle
      // refresh makes a new button.
      if (start_ != nullptr) start_->deleteLater();
      start_ = nullptr;
      return;
    }
    const auto texts = controller_->environment().texts();
    const QString label =
        QString::fromStdString(busy_ ? texts->processing() : texts->startProcessing());
    pkg_widgets::RVFilledButton::Params params;
    params.onPressed = [this] { controller_->process(); };
    params.label = [label] { return label; };
    params.color = kStartGreen;
    params.disabled = busy_ || !valid_->isValid();
    if (params.disabled) {
      // Greyed out, Start says on hover what it waits for.
      std::string why = texts->runUnderWay();
      // A run in progress takes precedence over what the form lacks. Otherwise the form's own
      // answer is used, and the general text when there is no form or it names no need.
      if (!busy_) {
        const auto& form = controller_->environment().formParameters;
        const auto needs = form ? form->startNeeds(controller_->environment().context)
                                : std::optional<std::string>();
        why = needs.value_or(texts->nothingToProcessYet());
      }
      params.tooltip = [tip = QString::fromStdString(why)] { return tip; };
    }
    if (start_ == nullptr) {
      start_ = new pkg_widgets::RVFilledButton(std::move(params), startHolder_);
      start_->setObjectName(QStringLiteral("startProcessing"));
      startHolder_->layout()->addWidget(start_);
      start_->show();
    } else {
      start_->setParams(std::move(params));
    }
  } catch (const std::exception& e) {
    pkg_core::Logger("WorkerRunner").severe(e.what());
  }
}

void WorkerRunner::showToast(const QString& message) {
  toast_->setText(message);
  placeToast();
  toast_->show();
  toast_->raise();
  // Each toast takes a new number and its timer hides only that number. If toast 2 replaces toast
  // 1, the first timer finds 2 in toastGeneration_ and leaves the new text up for its full time.
  const int generation = ++toastGeneration_;
  QTimer::singleShot(pkg_application_scaffold::RVToastLayer::kDuration, toast_, [this, generation] {
    if (generation == toastGeneration_) toast_->hide();
  });
}

void WorkerRunner::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!toast_->isHidden()) placeToast();
}

// The width is settled first, because the height of wrapped text depends on it. In a runner of 600
// by 400 the toast is 500 wide at x 50, and a height of 40 puts it at y 400 - 40 - 50 = 310.
void WorkerRunner::placeToast() {
  const int width = std::max(100, this->width() - 100);
  toast_->setFixedWidth(width);
  const int height = std::max(toast_->heightForWidth(width), toast_->sizeHint().height());
  toast_->setFixedHeight(height);
  toast_->move(50, std::max(0, this->height() - height - 50));
}

}  // namespace pkg_simple_runner
