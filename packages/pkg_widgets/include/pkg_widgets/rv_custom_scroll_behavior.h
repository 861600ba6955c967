// Drag scrolling with every pointer: a press on the background of a scroll
// view followed by a drag scrolls it, for mouse, trackpad and (through Qt's
// synthesised mouse events) touch alike. Presses on controls that take clicks
// or text selection (buttons, inputs, selectable text, anything that shows a
// non-arrow cursor) are left alone, and no press or release is ever
// swallowed, so clicks and selections work as before.
//
//   RVCustomScrollBehavior::install();   // once, after QApplication exists
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QAbstractScrollArea;

namespace pkg_widgets {

class RVCustomScrollBehavior : public QObject {
 public:
  explicit RVCustomScrollBehavior(QObject* parent = nullptr) : QObject(parent) {}

  // One behaviour for the whole application, owned by it; later calls do nothing.
  static RVCustomScrollBehavior* install();

  bool eventFilter(QObject* watched, QEvent* event) override;

  // The scroll area whose viewport holds `widget`, when a press there may
  // start a drag; null for controls that take the press themselves.
  static QAbstractScrollArea* dragTarget(QWidget* widget);

 private:
  QPointer<QAbstractScrollArea> area_;
  QPoint pressGlobal_;
  int startVertical_ = 0;
  int startHorizontal_ = 0;
  bool dragging_ = false;
  const QEvent* lastPress_ = nullptr;
  quint64 lastPressTime_ = 0;
};

}  // namespace pkg_widgets
