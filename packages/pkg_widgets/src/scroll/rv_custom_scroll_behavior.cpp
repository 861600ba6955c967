#include "pkg_widgets/rv_custom_scroll_behavior.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

namespace {

// A control that does something with a press or a drag of its own.
bool takesPress(const QWidget* w) {
  if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
      qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QComboBox*>(w) ||
      qobject_cast<const QAbstractSpinBox*>(w)) {
    return true;
  }
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    if (label->textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse)) {
      return true;
    }
  }
  // Clickable and selectable things announce themselves by their cursor.
  return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() != Qt::ArrowCursor;
}

}  // namespace

RVCustomScrollBehavior* RVCustomScrollBehavior::install() {
  auto* app = QCoreApplication::instance();
  if (app == nullptr) return nullptr;
  static QPointer<RVCustomScrollBehavior> installed;
  if (installed) return installed;
  installed = new RVCustomScrollBehavior(app);
  app->installEventFilter(installed);
  return installed;
}

QAbstractScrollArea* RVCustomScrollBehavior::dragTarget(QWidget* widget) {
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (takesPress(w)) return nullptr;
    // Text editors select with a drag: their viewport belongs to them.
    if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) return nullptr;
    QWidget* parent = w->parentWidget();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(parent)) {
      if (area->viewport() == w) {
        const bool canScroll =
            area->verticalScrollBar()->maximum() > 0 || area->horizontalScrollBar()->maximum() > 0;
        return canScroll ? area : nullptr;
      }
      return nullptr;  // the area's own scrollbars and corners
    }
    if (w->isWindow()) break;
  }
  return nullptr;
}

bool RVCustomScrollBehavior::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease) {
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  bool consumed = false;
  rvGuarded("RVCustomScrollBehavior.event", [&] {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (type == QEvent::MouseButtonPress) {
      // An ignored press travels up to the parents: judge it at its first stop only.
      if (event == lastPress_ && mouse->timestamp() == lastPressTime_) return;
      lastPress_ = event;
      lastPressTime_ = mouse->timestamp();
      dragging_ = false;
      area_ = nullptr;
      if (mouse->button() != Qt::LeftButton) return;
      QAbstractScrollArea* area = dragTarget(widget);
      if (area == nullptr) return;
      area_ = area;
      pressGlobal_ = mouse->globalPosition().toPoint();
      startVertical_ = area->verticalScrollBar()->value();
      startHorizontal_ = area->horizontalScrollBar()->value();
    } else if (type == QEvent::MouseMove) {
      if (area_ == nullptr || !(mouse->buttons() & Qt::LeftButton)) return;
      const QPoint delta = mouse->globalPosition().toPoint() - pressGlobal_;
      if (!dragging_ && delta.manhattanLength() < QApplication::startDragDistance()) return;
      dragging_ = true;
      area_->verticalScrollBar()->setValue(startVertical_ - delta.y());
      area_->horizontalScrollBar()->setValue(startHorizontal_ - delta.x());
      consumed = true;  // the moves of a drag scroll belong to the view
    } else {
      // The release always reaches the widget, so nothing is left half-pressed.
      area_ = nullptr;
      dragging_ = false;
    }
  });
  return consumed;
}

}  // namespace pkg_widgets
