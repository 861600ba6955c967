#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

#include "pkg_themes/rv_theme_data.h"

class QVariantAnimation;

namespace pkg_widgets {

// A text whose colour runs from `beginColor` to `endColor` in `duration` and
// back, `times` times (0: without end). After the last forward run it runs
// back to `beginColor` and stops 500 ms after that forward run ended.
class BlinkText : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    QString text = {};
    pkg_themes::RVTextStyle style = {};  // merged into the ambient font; its colour is unused
    QColor beginColor = {};
    QColor endColor = {};
    int durationMs = 500;
    int times = 0;
  };

  explicit BlinkText(Params params, QWidget* parent = nullptr);
  ~BlinkText() override;

  QColor currentColor() const { return color_; }
  int completedForwardRuns() const { return forwardRuns_; }
  bool isRunning() const;
  // The count is reached and the stop that follows it has not run yet.
  bool stopPending() const { return stopPending_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QFont textFont() const;
  void onFinished();

  Params params_;
  QVariantAnimation* animation_;
  QColor color_;
  int forwardRuns_ = 0;
  bool stopping_ = false;
  bool stopPending_ = false;
};

}  // namespace pkg_widgets
