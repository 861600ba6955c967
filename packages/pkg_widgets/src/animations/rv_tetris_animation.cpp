/*
 * Plays a GIF cropped to its middle and slightly darkened. The constructor reads the first frame
 * to work out the crop and fixes the widget's size to it; after that each new frame asks for a
 * repaint. The movie runs only while the widget is shown.
 */
#include "pkg_widgets/rv_tetris_animation.h"

#include <QMovie>
#include <QPainter>
#include <cmath>

#include "pkg_core/logging.h"

namespace pkg_widgets {

namespace {
constexpr double kWidthFactor = 0.87;
constexpr double kHeightFactor = 0.61;
const QColor kTint(0, 0, 0, 31);  // black at 12 %
}  // namespace

RVTetrisAnimation::RVTetrisAnimation(QWidget* parent)
    : QWidget(parent), movie_(new QMovie(QString::fromLatin1(kAsset), "gif", this)) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  movie_->setCacheMode(QMovie::CacheAll);
  // Loads the first frame, as the size read below comes from it.
  movie_->jumpToFrame(0);
  const QSize picture = movie_->frameRect().size();
  if (!movie_->isValid() || picture.isEmpty()) {
    static const pkg_core::Logger log("RVTetrisAnimation");
    log.warning("The block-stacking animation cannot be read: " +
                movie_->lastErrorString().toStdString());
  }
  const QSize shown(static_cast<int>(std::lround(picture.width() * kWidthFactor)),
                    static_cast<int>(std::lround(picture.height() * kHeightFactor)));
  // Centres the crop: a picture of 200 x 100 shows 174 x 61, starting at (13, 19).
  window_ =
      QRect(QPoint((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2),
            shown);
  setFixedSize(window_.size());
  connect(movie_, &QMovie::frameChanged, this, [this] { update(); });
}

RVTetrisAnimation::~RVTetrisAnimation() { movie_->stop(); }

void RVTetrisAnimation::paintEvent(QPaintEvent*) {
  const QPixmap frame = movie_->currentPixmap();
  if (frame.isNull()) return;
  // Tint the picture alone, not the transparent space around its blocks.
  QPixmap tinted(window_.size() * devicePixelRatioF());
  // Set before painting, so the painter below works in the same logical units as window_.
  tinted.setDevicePixelRatio(devicePixelRatioF());
  tinted.fill(Qt::transparent);
  {
    // This painter must end before the pixmap is drawn onto the widget, hence the block around it.
    QPainter p(&tinted);
    p.drawPixmap(QPoint(0, 0), frame, window_);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(QRect(QPoint(0, 0), window_.size()), kTint);
  }
  QPainter(this).drawPixmap(0, 0, tinted);
}

void RVTetrisAnimation::showEvent(QShowEvent* event) {
  // Also resumes a paused movie, so it goes on from the frame where hideEvent held it.
  movie_->start();
  QWidget::showEvent(event);
}

void RVTetrisAnimation::hideEvent(QHideEvent* event) {
  movie_->setPaused(true);
  QWidget::hideEvent(event);
}

}  // namespace pkg_widgets
