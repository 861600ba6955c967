// The ring that shows which control has the keyboard focus.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace pkg_widgets::detail {

// A 2-pixel ring 2 pixels inside `shape`'s bounds, in `ink` (a colour that
// reads on what lies under it).
inline void paintFocusRing(QPainter& painter, const QRectF& bounds, double radius,
                           const QColor& ink) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ink, 2));
  painter.setBrush(Qt::NoBrush);
  const QRectF ring = bounds.adjusted(3, 3, -3, -3);
  const double r = std::max(0.0, radius - 3);
  painter.drawRoundedRect(ring, r, r);
  painter.restore();
}

}  // namespace pkg_widgets::detail
