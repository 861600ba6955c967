// A tool tip around a child: after 500 ms of hovering, a small rounded popup
// with the message as plain text under the child. The child shows the help
// cursor (where it sets none of its own); a press or leaving hides the popup.
// With an empty message it is just the child.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "pkg_widgets/rv_text_fn.h"

namespace pkg_widgets {

class RVTooltip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWaitMs = 500;
  static constexpr int kPaddingH = 12;
  static constexpr int kPaddingV = 8;
  static constexpr double kRadius = 5;

  RVTooltip(RVTextFn message, QWidget* child, QWidget* parent = nullptr);
  ~RVTooltip() override;

  void setMessage(RVTextFn message);
  // The message as read at the last rebuild.
  const QString& text() const { return text_; }
  // False for an empty message: no popup, no help cursor.
  bool active() const { return !text_.isEmpty(); }
  // The popup while it is shown, else null.
  QWidget* popup() const;
  QWidget* child() const { return child_; }

  // Reads the message again (after a change of language).
  void rebuild();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class Popup;
  void showPopup();
  void hidePopup();

  RVTextFn message_;
  QString text_;
  QWidget* child_;
  QTimer wait_;
  QPointer<Popup> popup_;
  bool followsLanguage_ = false;
};

}  // namespace pkg_widgets
