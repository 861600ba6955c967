/*
 * Disables a child widget and fades it while the wrapper is disabled. When wrappers are nested,
 * only the outermost disabled one applies the opacity effect, so each has to look at its ancestors
 * and be refreshed when one of them changes.
 */
#include "pkg_widgets/rv_disabled.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

RVDisabled::RVDisabled(bool disabled, QWidget* child, QWidget* parent)
    : QWidget(parent), disabled_(disabled), child_(child != nullptr ? child : new QWidget) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child_);
  refresh();
}

void RVDisabled::setDisabled(bool disabled) {
  if (disabled == disabled_) return;
  // Must be set before the refreshes below, since inner wrappers read it through dimmedAbove().
  disabled_ = disabled;
  refresh();
  // Wrappers below dim or stop dimming depending on this one.
  for (RVDisabled* inner : findChildren<RVDisabled*>()) inner->refresh();
}

bool RVDisabled::dimmedAbove() const {
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* outer = qobject_cast<RVDisabled*>(w); outer != nullptr && outer->disabled_) {
      return true;
    }
  }
  return false;
}

double RVDisabled::ownOpacity() const { return effect_ != nullptr ? effect_->opacity() : 1.0; }

double RVDisabled::effectiveOpacity() const {
  double opacity = ownOpacity();
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* outer = qobject_cast<RVDisabled*>(w)) opacity *= outer->ownOpacity();
  }
  return opacity;
}

void RVDisabled::refresh() {
  // The barrier: a disabled subtree gets no mouse, wheel or key input.
  child_->setEnabled(!disabled_);
  // Nested effects would multiply: two at 0.5 would leave the child at 0.25.
  const bool dim = disabled_ && !dimmedAbove();
  if (dim && effect_ == nullptr) {
    effect_ = new QGraphicsOpacityEffect(this);
    effect_->setOpacity(kOpacity);
    child_->setGraphicsEffect(effect_);  // takes ownership
  } else if (!dim && effect_ != nullptr) {
    child_->setGraphicsEffect(nullptr);  // deletes the effect
    effect_ = nullptr;
  }
}

bool RVDisabled::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) {
    rvGuarded("RVDisabled.parentChange", [&] {
      refresh();
      // Qt sends ParentChange only to the widget that was moved, so the wrappers inside it are
      // told here that their ancestors may have changed.
      for (RVDisabled* inner : findChildren<RVDisabled*>()) inner->refresh();
    });
  }
  return QWidget::event(event);
}

}  // namespace pkg_widgets
