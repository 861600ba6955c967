#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include "pkg_icons/rv_icons.h"

class QVariantAnimation;

namespace pkg_widgets {

// An icon turning clockwise without end, one full turn per `durationMs`. The
// icon is drawn once into a pixmap; each frame only turns it.
class RVSpinner : public QWidget {
  Q_OBJECT

 public:
  RVSpinner(pkg_icons::RVIcons icon, int durationMs, double size, QColor color,
            QWidget* parent = nullptr);
  ~RVSpinner() override;

  pkg_icons::RVIcons icon() const { return icon_; }
  int durationMs() const;
  QColor color() const { return color_; }
  // Changes the colour (the theme changed): the icon is drawn anew once.
  void setColor(const QColor& color);
  // The turn now shown, in degrees from 0 up to 360.
  double angle() const;
  QVariantAnimation* animation() const { return animation_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QPixmap& iconPixmap();

  pkg_icons::RVIcons icon_;
  double size_;
  QColor color_;
  QPixmap pixmap_;  // drawn at the first paint after a change
  QVariantAnimation* animation_;
};

// The busy animation: the gear icon at `size`, one turn per 3.6 s, in the
// theme's primary colour.
class RVProcessingAnimation : public RVSpinner {
  Q_OBJECT

 public:
  static constexpr int kTurnMs = 3600;
  explicit RVProcessingAnimation(QWidget* parent = nullptr, double size = 100);
};

}  // namespace pkg_widgets
