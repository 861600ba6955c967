// A round, transparent button holding an icon: hovering tints a circle in the
// icon's colour at 8 %, pressing at 1 %; the click cursor. Never disabled.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

#include "pkg_icons/rv_icons.h"

namespace pkg_widgets {

class RVIconButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kSize = 40;

  RVIconButton(std::function<void()> onPressed, pkg_icons::RVIcons icon,
               std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);

  pkg_icons::RVIcons rvIcon() const { return icon_; }
  void setRvIcon(pkg_icons::RVIcons icon);
  void setColor(std::optional<QColor> color);
  void setOnPressed(std::function<void()> onPressed) { onPressed_ = std::move(onPressed); }
  // The icon's colour: the given one, else the theme's icon colour.
  QColor effectiveColor() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::function<void()> onPressed_;
  pkg_icons::RVIcons icon_;
  std::optional<QColor> color_;
  bool hovered_ = false;
};

}  // namespace pkg_widgets
