// The card beside the shrunken application: close, the two mode buttons,
// undo, clear and one button per pen colour. Which of them take input
// depends on the mode (setState).
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QToolButton>
#include <functional>
#include <vector>

#include "tp_feedback/feedback_controller.h"

namespace tp_feedback {

class FeedbackLocalizations;

struct ControlsColumnCallbacks {
  std::function<void(QColor)> onPenColorSelected;
  std::function<void()> onUndoStroke;
  std::function<void(FeedbackMode)> onModeSelected;
  std::function<void()> onClose;
  std::function<void()> onClearStrokes;
};

// A text button whose label is turned a quarter turn clockwise; disabled,
// it shows its label in the colour of the active mode.
class VerticalTextButton : public QAbstractButton {
 public:
  explicit VerticalTextButton(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  void setActiveColor(QColor color);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor activeColor_;
};

// A filled circle for the current pen colour, an open ring for the others.
class ColorSelectionIconButton : public QAbstractButton {
 public:
  explicit ColorSelectionIconButton(QColor penColor, QWidget* parent = nullptr);
  void setCurrent(bool current);
  bool isCurrent() const { return current_; }
  QColor penColor() const { return penColor_; }
  QSize sizeHint() const override { return QSize(40, 40); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor penColor_;
  bool current_ = false;
};

class ControlsColumn : public QFrame {
 public:
  ControlsColumn(const FeedbackLocalizations& texts, std::vector<QColor> penColors,
                 ControlsColumnCallbacks callbacks, QWidget* parent = nullptr);

  // Enables the buttons for the mode and marks the current colour.
  void setState(FeedbackMode currentMode, QColor selectedColor);
  // Card, text, icon and divider colours, and the colour of the active mode.
  void setColors(QColor card, QColor foreground, QColor divider, QColor activeMode);

  // The key of a colour button ("0xFFF44336").
  static QString colorKey(QColor color);

  QToolButton* closeButton() const { return close_; }
  VerticalTextButton* navigateButton() const { return navigate_; }
  VerticalTextButton* drawButton() const { return draw_; }
  QToolButton* undoButton() const { return undo_; }
  QToolButton* clearButton() const { return clear_; }
  const std::vector<ColorSelectionIconButton*>& colorButtons() const { return colors_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  ControlsColumnCallbacks callbacks_;
  QToolButton* close_;
  VerticalTextButton* navigate_;
  VerticalTextButton* draw_;
  QToolButton* undo_;
  QToolButton* clear_;
  std::vector<QFrame*> dividers_;
  std::vector<ColorSelectionIconButton*> colors_;
  QColor card_ = QColor::fromRgba(0xFFFAFAFA);
};

}  // namespace tp_feedback
