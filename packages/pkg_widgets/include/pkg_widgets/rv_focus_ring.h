// The ring that shows which control has the keyboard focus; every focusable
// control of the kit and of the application draws this one.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <algorithm>

namespace pkg_widgets {

// A 2-pixel ring 2 pixels inside `bounds`, in `ink` (a colour that reads on
// what lies under it); `radius` is that of the control's own corners.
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

}  // namespace pkg_widgets
