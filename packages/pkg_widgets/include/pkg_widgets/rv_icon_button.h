// A round, transparent button holding an icon: hovering tints a circle in the
// icon's colour at 8 %, pressing at 1 %; the click cursor. Never disabled.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>
#include <functional>
#include <optional>

#include "pkg_icons/rv_icons.h"

namespace pkg_widgets {

class RVIconButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kSize = 40;
  static constexpr int kAnimationMs = 200;

  RVIconButton(std::function<void()> onPressed, pkg_icons::RVIcons icon,
               std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);

  pkg_icons::RVIcons rvIcon() const { return icon_; }
  void setRvIcon(pkg_icons::RVIcons icon);
  void setColor(std::optional<QColor> color);
  void setOnPressed(std::function<void()> onPressed) { onPressed_ = std::move(onPressed); }
  // The focus ring: round inside the button by default; square around the
  // whole widget for an icon that is itself a square (a check box), where a
  // round ring would read as a radio button.
  void setSquareFocusRing(bool square) {
    squareFocusRing_ = square;
    update();
  }
  bool squareFocusRing() const { return squareFocusRing_; }
  // The icon's colour: the given one, else the theme's icon colour.
  QColor effectiveColor() const;

  QSize sizeHint() const override;

  // What is drawn at this moment: the hover and press ink's opacity (0.08,
  // 0.01 or none) and the icon's colour, both moving to a change over 200 ms.
  double shownInk() const;
  QColor shownColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  struct Look {
    QColor colour;
    double ink = 0;
  };
  double targetInk() const;
  Look shownLook() const;
  void animateTo();

  std::function<void()> onPressed_;
  pkg_icons::RVIcons icon_;
  std::optional<QColor> color_;
  bool hovered_ = false;
  bool squareFocusRing_ = false;
  QVariantAnimation* animation_ = nullptr;
  bool started_ = false;
  Look from_;
  Look to_;
};

}  // namespace pkg_widgets
