// The column beside the shrunken application: close, the two mode buttons,
// undo, clear and one button per pen colour.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <functional>
#include <vector>

#include "tp_feedback/feedback_controller.h"

namespace tp_feedback {

struct ControlsColumnCallbacks {
  std::function<void(QColor)> onPenColorSelected;
  std::function<void()> onUndoStroke;
  std::function<void(FeedbackMode)> onModeSelected;
  std::function<void()> onClose;
  std::function<void()> onClearStrokes;
};

class ControlsColumn : public QFrame {
 public:
  ControlsColumn(std::vector<QColor> penColors, ControlsColumnCallbacks callbacks,
                 QWidget* parent = nullptr);

  // Sets which buttons are enabled and which colour is current.
  void setState(FeedbackMode currentMode, QColor selectedColor);
  void setActiveModeColor(QColor color) { activeModeColor_ = color; }

  // The key of a colour button ("0xFFF44336").
  static QString colorKey(QColor color);

 private:
  std::vector<QColor> penColors_;
  ControlsColumnCallbacks callbacks_;
  QColor activeModeColor_ = QColor::fromRgba(0xFF2196F3);
};

// A text button whose label is turned a quarter turn clockwise.
class VerticalTextButton : public QAbstractButton {
 public:
  VerticalTextButton(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  void setDisabledTextColor(QColor color) { disabledColor_ = color; update(); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor disabledColor_;
};

// A filled circle for the current pen colour, a ring for the others.
class ColorSelectionIconButton : public QAbstractButton {
 public:
  ColorSelectionIconButton(QColor penColor, QWidget* parent = nullptr);
  void setCurrent(bool current) { current_ = current; update(); }
  bool isCurrent() const { return current_; }
  QColor penColor() const { return penColor_; }
  QSize sizeHint() const override { return QSize(40, 40); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor penColor_;
  bool current_ = false;
};

}  // namespace tp_feedback
