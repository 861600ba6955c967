#include "pkg_application_scaffold/rv_scaffold.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "pkg_application_scaffold/rv_app_bar.h"
#include "pkg_state_management/rv_consumer.h"
#include "pkg_widgets/rv_reading_order.h"

namespace pkg_application_scaffold {

RVScaffold::RVScaffold(RVAppBar* appBar, QWidget* body, bool firstFlag, bool secondFlag,
                       QWidget* parent)
    : QWidget(parent),
      appBar_(appBar),
      body_(body),
      firstFlag_(firstFlag),
      secondFlag_(secondFlag) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (appBar_) layout->addWidget(appBar_);
  if (body_) layout->addWidget(body_, 1);
  setAutoFillBackground(true);
  if (parent) {
    new pkg_state_management::RVConsumer<RVScaffoldModel>(
        this, [this](RVScaffoldModel& model) { renderScaffold(model); });
  }
}

bool RVScaffold::focusNextPrevChild(bool next) {
  // Controls built anew since the last Tab stand at the chain's end: put each
  // back in its place before moving on.
  pkg_widgets::RVReadingOrder::apply(this);
  return QWidget::focusNextPrevChild(next);
}

void RVScaffold::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // With no control focused, Tab goes to the window and never passes here.
  if (window() != this) window()->installEventFilter(this);
}

bool RVScaffold::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window() || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool back = key->key() == Qt::Key_Backtab ||
                    (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier) != 0);
  if ((key->key() != Qt::Key_Tab && !back) || window()->focusWidget() != nullptr) return false;
  // The chain is a ring: where the window enters it says nothing of reading
  // order, so the first Tab goes to the first control (Shift+Tab to the last).
  std::vector<QWidget*> controls = pkg_widgets::RVReadingOrder::controls(this);
  std::erase_if(controls, [](const QWidget* control) { return !control->isEnabled(); });
  if (controls.empty()) return false;
  pkg_widgets::RVReadingOrder::apply(this);
  QWidget* target = back ? controls.back() : controls.front();
  target->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  return true;
}

void RVScaffold::renderScaffold(RVScaffoldModel&) { renderScaffoldNormal(); }

void RVScaffold::renderScaffoldNormal() {
  ++renders_;
  if (appBar_) appBar_->show();
  if (body_) body_->show();
}

}  // namespace pkg_application_scaffold
