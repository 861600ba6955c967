#include "pkg_widgets/rv_icon_button.h"

#include <QPainter>
#include <QVariantAnimation>

#include "pkg_core_ui/color_extension.h"
#include "pkg_icons/rv_icon.h"
#include "pkg_icons/rv_icons.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/rv_focus_ring.h"
#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

namespace {
// The SVG icons are drawn with strokes 1.6 pixels wide (thinnedSvg): along the
// pixel grid such a stroke spreads over two pixels and lays 80 % of its
// colour on each.
constexpr double kThinnedStrokeInk = 0.8;
// paintFocusRing's radius for a square ring: corners of 2 pixels.
constexpr double kSquareRingRadius = 5;
}  // namespace

RVIconButton::RVIconButton(std::function<void()> onPressed, pkg_icons::RVIcons icon,
                           std::optional<QColor> color, QWidget* parent)
    : QAbstractButton(parent), onPressed_(std::move(onPressed)), icon_(icon), color_(color) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (onPressed_) rvGuarded("RVIconButton.pressed", onPressed_);
  });
  // Changes of ink and colour are shown over 200 ms, from what shows now.
  animation_ = new QVariantAnimation(this);
  animation_->setDuration(kAnimationMs);
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(this, &QAbstractButton::pressed, this, [this] { animateTo(); });
  connect(this, &QAbstractButton::released, this, [this] { animateTo(); });
}

double RVIconButton::targetInk() const { return isDown() ? 0.01 : hovered_ ? 0.08 : 0.0; }

RVIconButton::Look RVIconButton::shownLook() const {
  if (animation_->state() != QAbstractAnimation::Running) return to_;
  const double t = animation_->currentValue().toDouble();
  const auto mix = [t](double a, double b) { return a + (b - a) * t; };
  const QColor colour = QColor::fromRgbF(mix(from_.colour.redF(), to_.colour.redF()),
                                         mix(from_.colour.greenF(), to_.colour.greenF()),
                                         mix(from_.colour.blueF(), to_.colour.blueF()),
                                         mix(from_.colour.alphaF(), to_.colour.alphaF()));
  return {colour, mix(from_.ink, to_.ink)};
}

void RVIconButton::animateTo() {
  const Look target{effectiveColor(), targetInk()};
  if (target.colour == to_.colour && target.ink == to_.ink) return;
  from_ = started_ ? shownLook() : target;
  to_ = target;
  started_ = true;
  animation_->stop();
  if (from_.colour != to_.colour || from_.ink != to_.ink) animation_->start();
  update();
}

double RVIconButton::shownInk() const { return shownLook().ink; }
QColor RVIconButton::shownColor() const { return shownLook().colour; }

void RVIconButton::setRvIcon(pkg_icons::RVIcons icon) {
  icon_ = icon;
  update();
}

void RVIconButton::setColor(std::optional<QColor> color) {
  color_ = color;
  animateTo();
}

QColor RVIconButton::effectiveColor() const {
  if (color_) return *color_;
  const auto theme = pkg_themes::RVThemeScope::of(this);
  const QColor icon =
      theme->iconTheme.color ? pkg_themes::toQColor(*theme->iconTheme.color) : QColor(Qt::black);
  // The dark theme's icon grey hardly shows on its black page: the icon and
  // its ring take the nearest shade that stands out from what lies under them,
  // judged on the pixels the icon's strokes lay down (a hair above the ratio,
  // as those pixels are rounded to 8 bits).
  const double ink = pkg_icons::svgOf(icon_) ? kThinnedStrokeInk : 1.0;
  return pkg_core_ui::ColorExtension::readableOn(
      icon, palette().color(QPalette::Window), pkg_core_ui::ColorExtension::kGraphicContrast + 0.05,
      ink);
}

QSize RVIconButton::sizeHint() const { return {kSize, kSize}; }

void RVIconButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  animateTo();
  QAbstractButton::enterEvent(event);
}

void RVIconButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  animateTo();
  QAbstractButton::leaveEvent(event);
}

void RVIconButton::paintEvent(QPaintEvent*) {
  rvGuarded("RVIconButton.paint", [&] {
    if (!started_) {
      to_ = {effectiveColor(), targetInk()};
      started_ = true;
    } else if (animation_->state() != QAbstractAnimation::Running &&
               effectiveColor() != to_.colour) {
      animateTo();  // the theme's icon colour changed
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Look look = shownLook();
    const double side = std::min(width(), height());
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    if (look.ink > 0) {
      QColor tint = look.colour;
      tint.setAlphaF(look.ink);
      p.setPen(Qt::NoPen);
      p.setBrush(tint);
      p.drawEllipse(circle);
    }
    const auto theme = pkg_themes::RVThemeScope::of(this);
    const double size = theme->iconTheme.size.value_or(24);
    pkg_icons::RVIcon::paint(p, QRectF(rect()), icon_, look.colour, size);
    if (!hasFocus()) return;
    if (squareFocusRing_) {
      // Along the widget's edge, clear of the square the icon draws inside
      // it: its ring lies 1 pixel in, with slightly rounded corners.
      paintFocusRing(p, QRectF(rect()).adjusted(-2, -2, 2, 2), kSquareRingRadius, look.colour);
    } else {
      paintFocusRing(p, circle, side / 2, look.colour);
    }
  });
}

}  // namespace pkg_widgets
