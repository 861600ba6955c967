// The drawing layer: pen, stroke history and the surface that turns drags
// into strokes over the application.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QWidget>
#include <vector>

#include "pkg_state_management/rv_change_notifier.h"

namespace tp_feedback {

// The strokes, oldest first. A stroke keeps the pen it began with.
class PathHistory {
 public:
  struct Stroke {
    QPainterPath path;
    QPen paint;
  };

  const std::vector<Stroke>& strokes() const { return strokes_; }
  const QPen& penPaint() const { return penPaint_; }
  void setPenPaint(const QPen& pen) { penPaint_ = pen; }
  bool strokeInProgress() const { return inProgress_; }

  void add(QPointF point);
  void updateCurrent(QPointF point);
  void endCurrent() { inProgress_ = false; }
  void undo();
  void clear();
  void draw(QPainter& painter) const;

 private:
  std::vector<Stroke> strokes_;
  QPen penPaint_;
  bool inProgress_ = false;
};

class PainterController : public pkg_state_management::RVChangeNotifier {
 public:
  QColor drawColor() const { return drawColor_; }
  void setDrawColor(const QColor& color);
  double thickness() const { return thickness_; }
  void setThickness(double thickness);

  PathHistory& strokeHistory() { return history_; }
  const PathHistory& strokeHistory() const { return history_; }

  void undo();
  void clear();

 private:
  void updatePaint();

  QColor drawColor_ = QColor::fromRgba(0xFF000000);
  double thickness_ = 1.0;
  PathHistory history_;
};

// The drawing surface: drags become strokes in its own coordinates, which
// are the application view's.
class Painter : public QWidget {
 public:
  explicit Painter(PainterController* controller, QWidget* parent = nullptr);
  ~Painter() override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  PainterController* controller_;
  pkg_state_management::RVChangeNotifier::ListenerId listener_ = 0;
};

}  // namespace tp_feedback
