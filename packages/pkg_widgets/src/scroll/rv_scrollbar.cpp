#include "pkg_widgets/rv_scrollbar.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QStyleOptionSlider>

#include "pkg_core_ui/color_extension.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

namespace {
constexpr int kThickness = 12;
constexpr int kThumbThickness = 8;
constexpr int kMinThumb = 24;

// `top` painted over the opaque `base` with its alpha, in 8-bit pixels as
// the painter lays them down.
QColor over(const QColor& base, const QColor& top) {
  const double a = top.alpha() / 255.0;
  auto mix = [a](int b, int t) { return static_cast<int>(b * (1 - a) + t * a + 0.5); };
  return QColor(mix(base.red(), top.red()), mix(base.green(), top.green()),
                mix(base.blue(), top.blue()));
}
}  // namespace

RVScrollbar::RVScrollbar(QAbstractScrollArea* area) : QScrollBar(Qt::Vertical) {
  // Before the area polishes it: the theme's rules for Qt's bars stay off it,
  // and it keeps the palette of the panel it is drawn on.
  setProperty(pkg_themes::kDrawsItselfProperty, true);
  area->setVerticalScrollBar(this);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::ArrowCursor);
}

QSize RVScrollbar::sizeHint() const { return {kThickness, QScrollBar::sizeHint().height()}; }

void RVScrollbar::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QScrollBar::enterEvent(event);
}

void RVScrollbar::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QScrollBar::leaveEvent(event);
}

void RVScrollbar::paintEvent(QPaintEvent*) {
  rvGuarded("RVScrollbar.paint", [&] {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::WindowText);
    QColor track = ink;
    track.setAlphaF(0.05);
    p.fillRect(rect(), track);
    QColor edge = ink;
    edge.setAlphaF(0.1);
    p.fillRect(QRect(0, 0, 1, height()), edge);
    // Nothing to scroll: the track alone, no thumb to suggest there is.
    if (maximum() <= minimum()) return;

    // Thumb geometry from the style, so dragging and painting agree.
    QStyleOptionSlider option;
    initStyleOption(&option);
    QRect thumb =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (thumb.height() < kMinThumb) thumb.setHeight(kMinThumb);
    const QRectF bar((width() - kThumbThickness) / 2.0, thumb.top() + 2.0, kThumbThickness,
                     std::max(0, thumb.height() - 4));
    // The thumb is a control: it stands out (3:1) from its track on the
    // panel behind, in the nearest shade that does where the ink's tint
    // would not.
    const QColor panel = palette().color(QPalette::Window);
    const QColor trackShown = over(panel, track);
    QColor tint = ink;
    tint.setAlphaF(isSliderDown() ? 0.6 : hovered_ ? 0.5 : 0.35);
    // A hair above the ratio: the shade is rounded to 8-bit pixels too.
    const QColor thumbColor = pkg_core_ui::ColorExtension::readableOn(
        over(trackShown, tint), trackShown, pkg_core_ui::ColorExtension::kGraphicContrast + 0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(thumbColor);
    p.drawRoundedRect(bar, kThumbThickness / 2.0, kThumbThickness / 2.0);
  });
}

}  // namespace pkg_widgets
