#include "pkg_widgets/rv_icon_button.h"

#include <QPainter>

#include "pkg_icons/rv_icon.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

RVIconButton::RVIconButton(std::function<void()> onPressed, pkg_icons::RVIcons icon,
                           std::optional<QColor> color, QWidget* parent)
    : QAbstractButton(parent), onPressed_(std::move(onPressed)), icon_(icon), color_(color) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onPressed_) rvGuarded("RVIconButton.pressed", onPressed_);
  });
}

void RVIconButton::setRvIcon(pkg_icons::RVIcons icon) {
  icon_ = icon;
  update();
}

void RVIconButton::setColor(std::optional<QColor> color) {
  color_ = color;
  update();
}

QColor RVIconButton::effectiveColor() const {
  if (color_) return *color_;
  const auto theme = pkg_themes::RVThemeScope::of(this);
  return theme->iconTheme.color ? pkg_themes::toQColor(*theme->iconTheme.color) : QColor(Qt::black);
}

QSize RVIconButton::sizeHint() const { return {kSize, kSize}; }

void RVIconButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void RVIconButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void RVIconButton::paintEvent(QPaintEvent*) {
  rvGuarded("RVIconButton.paint", [&] {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = effectiveColor();
    if (isDown() || hovered_) {
      QColor tint = ink;
      tint.setAlphaF(isDown() ? 0.01 : 0.08);
      const double side = std::min(width(), height());
      p.setPen(Qt::NoPen);
      p.setBrush(tint);
      p.drawEllipse(QRectF((width() - side) / 2, (height() - side) / 2, side, side));
    }
    const auto theme = pkg_themes::RVThemeScope::of(this);
    const double size = theme->iconTheme.size.value_or(24);
    pkg_icons::RVIcon::paint(p, QRectF(rect()), icon_, ink, size);
  });
}

}  // namespace pkg_widgets
