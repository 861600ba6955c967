/*
 * Draws one line of text that fades back and forth between two colours and reports a click on it.
 * A single animation drives it: each value becomes the pen colour and asks for a repaint, and at
 * the end of each run onFinished turns the direction round and starts again. With a positive
 * number of times the blinking ends after that many forward runs; otherwise it goes on as long as
 * the widget lives.
 */
#include "pkg_widgets/blink_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>

namespace pkg_widgets {

namespace {
constexpr int kStopDelayMs = 500;
}

BlinkText::BlinkText(Params params, QWidget* parent)
    : QWidget(parent),
      params_(std::move(params)),
      animation_(new QVariantAnimation(this)),
      color_(params_.beginColor) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  animation_->setStartValue(params_.beginColor);
  animation_->setEndValue(params_.endColor);
  animation_->setDuration(params_.durationMs);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    color_ = value.value<QColor>();
    update();
  });
  connect(animation_, &QVariantAnimation::finished, this, [this] { onFinished(); });
  animation_->start();
}

// The animation is a child and is deleted only with the QWidget base, after this class's members
// are gone, so it is stopped while they still exist.
BlinkText::~BlinkText() { animation_->stop(); }

bool BlinkText::isRunning() const { return animation_->state() == QAbstractAnimation::Running; }

void BlinkText::onFinished() {
  if (animation_->direction() == QAbstractAnimation::Forward) {
    ++forwardRuns_;
    animation_->setDirection(QAbstractAnimation::Backward);
    animation_->start();
    // With times at 2, the first forward run only turns back; the second also sets stopping_ and
    // starts the timer. From then on the end of a backward run starts no new one.
    if (params_.times > 0 && forwardRuns_ >= params_.times && !stopping_) {
      stopping_ = true;
      stopPending_ = true;
      // Bound to this, so the timer does not fire into a deleted widget.
      QTimer::singleShot(kStopDelayMs, this, [this] {
        stopPending_ = false;
        animation_->stop();
      });
    }
    return;
  }
  // Back at the start: once the count is reached the text rests in its first colour.
  if (stopping_) return;
  animation_->setDirection(QAbstractAnimation::Forward);
  animation_->start();
}

// Values the style leaves unset come from the widget's own font. sizeHint and paintEvent both use
// this font, so the measured room fits what is drawn.
QFont BlinkText::textFont() const {
  const pkg_themes::RVTextStyle& style = params_.style;
  QFont f = font();
  if (style.fontSize) f.setPixelSize(static_cast<int>(std::lround(*style.fontSize)));
  if (style.fontWeight) f.setWeight(static_cast<QFont::Weight>(*style.fontWeight));
  if (style.fontFamily) f.setFamily(QString::fromStdString(*style.fontFamily));
  if (style.letterSpacing) f.setLetterSpacing(QFont::AbsoluteSpacing, *style.letterSpacing);
  return f;
}

QSize BlinkText::sizeHint() const {
  const QFontMetricsF metrics(textFont());
  // Rounded up, so a text 40.2 wide gets 41 pixels and its last letter is not cut.
  return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(params_.text))),
               static_cast<int>(std::ceil(metrics.height())));
}

void BlinkText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(textFont());
  painter.setPen(color_);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, params_.text);
}

void BlinkText::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void BlinkText::changeEvent(QEvent* event) {
  // A new widget font can change sizeHint, so the layout has to ask again.
  if (event->type() == QEvent::FontChange) updateGeometry();
  QWidget::changeEvent(event);
}

}  // namespace pkg_widgets
