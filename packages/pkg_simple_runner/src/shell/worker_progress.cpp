/*
 * Paints the panel shown during a run: a gear beside the status text and two bars with their
 * counters. The constructor lays out the widgets, then attaches three selectors that turn the page
 * model's text and its pairs of current and total into label texts, visibility and bar values. A
 * bar without a value animates itself by a timer until it gets one. The parent must sit below both
 * the theme scope and the provider of the page model.
 */
#include "pkg_simple_runner/worker_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "pkg_core/logging.h"
#include "pkg_core_ui/color_extension.h"
#include "pkg_icons/rv_icon.h"
#include "pkg_simple_runner/simple_runner_page_model.h"
#include "pkg_state_management/rv_selector.h"
#include "pkg_themes/rv_theme_scope.h"

namespace pkg_simple_runner {
namespace {

QColor toQColor(pkg_themes::RVColor c) { return QColor(c.red(), c.green(), c.blue(), c.alpha()); }

using Pair = std::pair<int, int>;
using pkg_state_management::RVSelector;

}  // namespace

RunProgressBar::RunProgressBar(QColor color, QWidget* parent)
    : QWidget(parent), color_(std::move(color)) {
  setFixedSize(WorkerProgress::kBarWidth, WorkerProgress::kBarHeight);
}

// No value starts a 30 ms timer that moves a segment along the bar; a value stops it. The test for
// 0 keeps a repeated empty value from starting a second timer, whose id would overwrite the first
// and leave that one running.
void RunProgressBar::setValue(std::optional<double> value) {
  value_ = value;
  if (!value_ && timer_ == 0) timer_ = startTimer(30);
  if (value_ && timer_ != 0) {
    killTimer(timer_);
    timer_ = 0;
  }
  update();
}

void RunProgressBar::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_) return;
  // Steps of 2 up to 200 make 100 ticks, so one pass takes about 3 s.
  phase_ = (phase_ + 2) % 200;
  update();
}

void RunProgressBar::paintEvent(QPaintEvent*) {
  try {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all = rect();
    // The clip rounds the track and the fill together, and cuts off a fill wider than the bar.
    QPainterPath clip;
    clip.addRoundedRect(all, 5, 5);
    painter.setClipPath(clip);
    QColor track = color_;
    track.setAlphaF(0.25);
    painter.fillRect(all, track);
    QRectF filled;
    if (value_) {
      filled = QRectF(0, 0, all.width() * *value_, all.height());
    } else {
      // A segment a third as wide travelling from left to right.
      const double width = all.width() / 3;
      // Starts just outside the left edge and leaves at the right, so the wrap of phase_ hardly
      // shows. On a bar 300 wide the segment is 100: phase 0 gives x = -100, phase 100 gives 100,
      // phase 198 gives 296.
      const double x = (all.width() + width) * phase_ / 200.0 - width;
      filled = QRectF(x, 0, width, all.height());
    }
    painter.fillRect(filled, color_);
  } catch (const std::exception& e) {
    pkg_core::Logger("WorkerProgress").severe(e.what());
  }
}

namespace {

QColor panelColor(const pkg_themes::RVThemeData& theme) {
  const auto& scheme = theme.colorScheme;
  // A container colour of value 0 counts as not set, and the primary colour takes its place.
  const pkg_themes::RVColor container =
      scheme.primaryContainer.value() != 0 ? scheme.primaryContainer : scheme.primary;
  return toQColor(pkg_themes::darken(container, 30));
}

}  // namespace

WorkerProgress::WorkerProgress(QWidget* parent) : QWidget(parent) {
  setFixedWidth(kWidth);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 20, 20, 20);
  row->setSpacing(20);
  const auto theme = pkg_themes::RVThemeScope::of(parent);
  // The dark theme's grey primary hardly shows on the black panel.
  const QColor gear = pkg_core_ui::ColorExtension::readableOn(toQColor(theme->colorScheme.primary),
                                                              panelColor(*theme));
  animation_ = new pkg_icons::RVIcon(pkg_icons::RVIcons::gear, gear, 100, this);
  row->addWidget(animation_, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout();
  column->setSpacing(0);
  row->addLayout(column);

  status_ = new QLabel(this);
  // Local copies of the member pointers, here and below, let the selectors' lambdas capture the
  // widgets without capturing this.
  auto* status = status_;
  status->setTextFormat(Qt::PlainText);
  column->addWidget(status);
  column->addSpacing(10);

  secondaryCounter_ = new QLabel(this);
  auto* secondaryCounter = secondaryCounter_;
  secondaryCounter->setTextFormat(Qt::PlainText);
  secondaryCounter->setAlignment(Qt::AlignCenter);
  column->addWidget(secondaryCounter);
  // A widget instead of plain spacing, because it can be hidden together with the counter; hidden,
  // it takes no room in the column.
  auto* secondaryGap = new QWidget(this);
  secondaryGap->setFixedHeight(10);
  column->addWidget(secondaryGap);
  secondaryBar_ = new RunProgressBar(QColor(3, 169, 244), this);
  auto* secondaryBar = secondaryBar_;
  column->addWidget(secondaryBar);
  column->addSpacing(10);
  primaryBar_ = new RunProgressBar(QColor(76, 175, 80), this);
  auto* primaryBar = primaryBar_;
  column->addWidget(primaryBar);
  auto* primaryGap = new QWidget(this);
  primaryGap->setFixedHeight(10);
  column->addWidget(primaryGap);
  primaryCounter_ = new QLabel(this);
  auto* primaryCounter = primaryCounter_;
  primaryCounter->setTextFormat(Qt::PlainText);
  primaryCounter->setAlignment(Qt::AlignCenter);
  column->addWidget(primaryCounter);

  new RVSelector<SimpleRunnerPageModel, std::optional<std::string>>(
      status, [](SimpleRunnerPageModel& m) { return m.statusText(); },
      [status](SimpleRunnerPageModel&, const std::optional<std::string>& text) {
        status->setText(QString::fromStdString(text.value_or("")));
      });
  new RVSelector<SimpleRunnerPageModel, Pair>(
      secondaryBar,
      [](SimpleRunnerPageModel& m) {
        return Pair{m.currentSecondary(), m.totalSecondary()};
      },
      [=](SimpleRunnerPageModel&, const Pair& p) {
        // The total alone decides on the counter and its gap; the bar's own visibility depends on
        // both numbers.
        const bool counter = ProgressDisplay::showsSecondaryCounter(p.second);
        secondaryCounter->setText(
            QString::fromStdString(ProgressDisplay::counterText(p.first, p.second)));
        secondaryCounter->setVisible(counter);
        secondaryGap->setVisible(counter);
        secondaryBar->setVisible(ProgressDisplay::showsSecondaryBar(p.first, p.second));
        secondaryBar->setValue(ProgressDisplay::barValue(p.first, p.second));
      });
  new RVSelector<SimpleRunnerPageModel, Pair>(
      primaryBar,
      [](SimpleRunnerPageModel& m) {
        return Pair{m.current(), m.total()};
      },
      [=](SimpleRunnerPageModel&, const Pair& p) {
        const bool counter = ProgressDisplay::showsPrimaryCounter(p.second);
        primaryCounter->setText(
            QString::fromStdString(ProgressDisplay::counterText(p.first, p.second)));
        primaryCounter->setVisible(counter);
        primaryGap->setVisible(counter);
        // This bar is not hidden for any total, unlike the secondary one: without a value it shows
        // the travelling segment.
        primaryBar->setValue(ProgressDisplay::barValue(p.first, p.second));
      });
}

void WorkerProgress::paintEvent(QPaintEvent*) {
  try {
    const auto theme = pkg_themes::RVThemeScope::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(toQColor(theme->colorScheme.primary), 1));
    painter.setBrush(panelColor(*theme));
    // A pen 1 wide is centred on the outline, so the half-pixel inset keeps the whole line inside
    // the widget: at a width of 200 the outline runs from 0.5 to 199.5 and the line covers 0 to
    // 200.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  } catch (const std::exception& e) {
    pkg_core::Logger("WorkerProgress").severe(e.what());
  }
}

}  // namespace pkg_simple_runner
