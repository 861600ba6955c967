/*
 * Turns an icon round its centre without end. The animation runs from 0 to 1 once per turn, each
 * step asks for a repaint, and paintEvent turns the painter by the angle of that moment. The icon
 * is rendered once and kept until its colour or the screen's pixel ratio changes.
 * RVProcessingAnimation is the same spinner with a gear in a colour taken from the theme.
 */
#include "pkg_widgets/rv_spinner.h"

#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

#include "pkg_core_ui/color_extension.h"
#include "pkg_icons/rv_icon.h"
#include "pkg_themes/rv_theme_scope.h"

namespace pkg_widgets {

RVSpinner::RVSpinner(pkg_icons::RVIcons icon, int durationMs, double size, QColor color,
                     QWidget* parent)
    : QWidget(parent),
      icon_(icon),
      size_(size),
      color_(std::move(color)),
      animation_(new QVariantAnimation(this)) {
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  // Qt refuses a negative duration and a turn of 0 ms would have no steps, so 1 ms is the least.
  animation_->setDuration(std::max(1, durationMs));
  animation_->setLoopCount(-1);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  animation_->start();
}

RVSpinner::~RVSpinner() { animation_->stop(); }

int RVSpinner::durationMs() const { return animation_->duration(); }

void RVSpinner::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  // iconPixmap renders again only when the pixmap is null or the ratio differs, so without this
  // the old colour would stay.
  pixmap_ = QPixmap();
  update();
}

// A value of 0.25 gives 90 degrees.
double RVSpinner::angle() const { return animation_->currentValue().toDouble() * 360.0; }

QSize RVSpinner::sizeHint() const {
  const int side = static_cast<int>(std::ceil(size_));
  return QSize(side, side);
}

const QPixmap& RVSpinner::iconPixmap() {
  if (pixmap_.isNull() || !qFuzzyCompare(pixmap_.devicePixelRatio(), devicePixelRatioF())) {
    pixmap_ = pkg_icons::RVIcon::pixmap(icon_, color_, size_, devicePixelRatioF());
  }
  return pixmap_;
}

void RVSpinner::paintEvent(QPaintEvent*) {
  const QPixmap& pixmap = iconPixmap();
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The order matters: the origin moves to the widget's centre, the turn goes round that point,
  // and the icon is drawn half its size back, from (-12, -12) for a size of 24.
  painter.translate(width() / 2.0, height() / 2.0);
  painter.rotate(angle());
  painter.drawPixmap(QPointF(-size_ / 2.0, -size_ / 2.0), pixmap);
}

RVProcessingAnimation::RVProcessingAnimation(QWidget* parent, double size)
    : RVSpinner(pkg_icons::RVIcons::gear, kTurnMs, size, QColor(), parent) {
  setObjectName(QStringLiteral("processingAnimation"));
  auto follow = [this] {
    const auto theme = pkg_themes::RVThemeScope::of(this);
    // The dark theme's grey primary hardly shows on its black background.
    setColor(pkg_core_ui::ColorExtension::readableOn(
        QColor::fromRgba(theme->colorScheme.primary.value()),
        QColor::fromRgba(theme->scaffoldBackgroundColor.value())));
  };
  if (parent != nullptr) {
    pkg_themes::RVThemeScope::watch(this, follow);
  } else {
    // Without a parent the colour is picked once, here, and no watch is set up.
    follow();
  }
}

}  // namespace pkg_widgets
