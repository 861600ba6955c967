/*
 * Records freehand strokes and paints them on an overlay widget. Mouse events in Painter extend
 * the PathHistory held by the controller, then notifyListeners triggers the widget's update, and
 * the paint event redraws the whole history. Colour and thickness changes go through the
 * controller and affect later strokes.
 */
#include "tp_feedback/painter_controller.h"

#include <QMouseEvent>
#include <QPainter>

namespace tp_feedback {

void PathHistory::add(QPointF point) {
  // A second start during a stroke is dropped, so the running path and its pen survive.
  if (inProgress_) return;
  inProgress_ = true;
  QPainterPath path;
  path.moveTo(point);
  // The pen is copied into the stroke, so later colour changes leave it alone.
  strokes_.push_back({path, penPaint_});
}

void PathHistory::updateCurrent(QPointF point) {
  if (!inProgress_ || strokes_.empty()) return;
  strokes_.back().path.lineTo(point);
}

void PathHistory::undo() {
  // Refused during a stroke, since removing the last entry would make later moves extend the one
  // before it.
  if (!inProgress_ && !strokes_.empty()) strokes_.pop_back();
}

void PathHistory::clear() {
  if (!inProgress_) strokes_.clear();
}

void PathHistory::draw(QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  for (const Stroke& s : strokes_) {
    painter.setPen(s.paint);
    painter.drawPath(s.path);
  }
  painter.restore();
}

void PainterController::setDrawColor(const QColor& color) {
  drawColor_ = color;
  updatePaint();
}

void PainterController::setThickness(double thickness) {
  thickness_ = thickness;
  updatePaint();
}

void PainterController::updatePaint() {
  QPen pen(drawColor_, thickness_, Qt::SolidLine, Qt::RoundCap);
  history_.setPenPaint(pen);
  notifyListeners();
}

void PainterController::undo() {
  history_.undo();
  notifyListeners();
}

void PainterController::clear() {
  history_.clear();
  notifyListeners();
}

Painter::Painter(PainterController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setAttribute(Qt::WA_NoSystemBackground);
  setObjectName("painter");
  // The callback holds this, so the destructor must remove it, and the controller has to outlive
  // the widget.
  listener_ = controller_->addListener([this] { update(); });
}

Painter::~Painter() { controller_->removeListener(listener_); }

void Painter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  controller_->strokeHistory().draw(p);
}

void Painter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  controller_->strokeHistory().add(event->position());
  controller_->notifyListeners();
}

void Painter::mouseMoveEvent(QMouseEvent* event) {
  // Without a stroke in progress the history stays as it is, though listeners are still told.
  controller_->strokeHistory().updateCurrent(event->position());
  controller_->notifyListeners();
}

void Painter::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  controller_->strokeHistory().endCurrent();
  controller_->notifyListeners();
}

}  // namespace tp_feedback
