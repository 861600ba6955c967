/*
 * Shows short messages over a frame in two ways: snack bars that queue at the bottom edge, and
 * toasts in the centre that replace one another. A snack bar passes from the queue to the label,
 * and the timer set for it brings on the next one or hides the host. A toast fades in at once and
 * fades out when its timer fires. Both classes count generations: a delayed callback keeps the
 * number it was started with and does nothing if the number has moved on, since timers are not
 * cancelled.
 */
#include "pkg_application_scaffold/rv_snack_bars.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QResizeEvent>

#include "pkg_core_ui/color_extension.h"

namespace pkg_application_scaffold {

namespace {

// Climbs from the context towards the root, testing an object first and then its direct children,
// so a host that is a sibling of some ancestor is found too. Returns null when the root is passed.
template <class T>
T* nearestOf(const QObject* context) {
  for (const QObject* o = context; o; o = o->parent()) {
    if (auto* self = qobject_cast<T*>(const_cast<QObject*>(o))) return self;
    for (QObject* child : o->children())
      if (auto* found = qobject_cast<T*>(child)) return found;
  }
  return nullptr;
}

}  // namespace

RVSnackBarHost::RVSnackBarHost(QWidget* frame, RVTimers& timers)
    : QWidget(frame), timers_(timers), bar_(new QLabel(this)) {
  // The host covers the whole frame, so without this it would swallow the clicks meant for the
  // widgets beneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  bar_->setTextFormat(Qt::PlainText);
  bar_->setWordWrap(true);
  bar_->setContentsMargins(16, 14, 16, 14);
  bar_->hide();
  if (frame) frame->installEventFilter(this);
  place();
  hide();
}

RVSnackBarHost* RVSnackBarHost::of(const QObject* context) {
  return nearestOf<RVSnackBarHost>(context);
}

void RVSnackBarHost::show(RVSnackBar snackBar) {
  queue_.push_back(std::move(snackBar));
  if (!shown_) showNext();
}

void RVSnackBarHost::clearSnackBars() {
  queue_.clear();
  shown_.reset();
  // Makes the timer of the bar just dropped stale, so it cannot cut short one shown afterwards.
  ++generation_;
  bar_->hide();
  hide();
}

void RVSnackBarHost::showNext() {
  if (queue_.empty()) {
    shown_.reset();
    bar_->hide();
    hide();
    return;
  }
  shown_ = std::move(queue_.front());
  queue_.pop_front();
  const std::uint64_t generation = ++generation_;
  bar_->setText(shown_->text);
  // Black or white, whichever reads better; the text reads (4.5:1), on the
  // nearest shade of the bar's colour that lets it where the colour does not.
  using pkg_core_ui::ColorExtension::contrastRatio;
  const QColor background = shown_->background;
  const QColor ink = contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background)
                         ? QColor(Qt::black)
                         : QColor(Qt::white);
  bar_->setStyleSheet(
      QStringLiteral("QLabel { background: %1; color: %2; }")
          .arg(pkg_core_ui::ColorExtension::readableOn(background, ink).name(QColor::HexArgb),
               ink.name()));
  // The text must be set before this, since the wrapped text decides the bar's height.
  place();
  bar_->show();
  // Qualified, because show() in this class takes a snack bar and hides the one of QWidget.
  QWidget::show();
  raise();
  timers_.singleShot(shown_->duration, this, [this, generation] {
    if (generation == generation_) showNext();
  });
}

bool RVSnackBarHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    place();
  // A child added to the frame later would lie above the host.
  if (watched == parent() && event->type() == QEvent::ChildAdded && isVisible()) raise();
  return false;
}

void RVSnackBarHost::place() {
  auto* frame = parentWidget();
  if (!frame) return;
  setGeometry(frame->rect());
  const int width = frame->width();
  const int height =
      bar_->heightForWidth(width) > 0 ? bar_->heightForWidth(width) : bar_->sizeHint().height();
  bar_->setGeometry(0, frame->height() - height, width, height);
}

RVToastLayer::RVToastLayer(QWidget* parent, RVTimers& timers)
    : QWidget(parent), timers_(timers), toast_(new QLabel(this)) {
  toast_->setTextFormat(Qt::PlainText);
  toast_->setWordWrap(true);
  toast_->setAlignment(Qt::AlignCenter);
  toast_->setContentsMargins(24, 12, 24, 12);
  // Left to right, black at 87 %.
  toast_->setLayoutDirection(Qt::LeftToRight);
  toast_->setStyleSheet(QStringLiteral(
      "QLabel { background: rgba(0, 0, 0, 222); color: white; border-radius: 8px; }"));
  toast_->setAttribute(Qt::WA_TransparentForMouseEvents);
  toast_->setGraphicsEffect(new QGraphicsOpacityEffect(toast_));
  toast_->hide();
}

RVToastLayer* RVToastLayer::of(const QObject* context) {
  for (const QObject* o = context; o; o = o->parent())
    if (auto* layer = qobject_cast<RVToastLayer*>(const_cast<QObject*>(o))) return layer;
  return nullptr;
}

void RVToastLayer::setChild(QWidget* child) {
  if (child_ == child) return;
  // Deleted later instead of at once, so a replaced child may still be running one of its own
  // handlers.
  if (child_) child_->deleteLater();
  child_ = child;
  if (child_) {
    child_->setParent(this);
    child_->setGeometry(rect());
    child_->show();
    toast_->raise();
  }
}

void RVToastLayer::showToast(const QString& text, std::chrono::milliseconds duration) {
  const std::uint64_t generation = ++generation_;
  toast_->setText(text);
  place();
  toast_->show();
  toast_->raise();
  // The cast holds because the constructor gave the toast this effect.
  auto* effect = static_cast<QGraphicsOpacityEffect*>(toast_->graphicsEffect());
  auto* fadeIn = new QPropertyAnimation(effect, "opacity", toast_);
  fadeIn->setDuration(static_cast<int>(kFade.count()));
  fadeIn->setStartValue(0.0);
  fadeIn->setEndValue(1.0);
  fadeIn->start(QAbstractAnimation::DeleteWhenStopped);
  timers_.singleShot(duration, this, [this, generation, effect] {
    if (generation != generation_) return;
    auto* fadeOut = new QPropertyAnimation(effect, "opacity", toast_);
    fadeOut->setDuration(static_cast<int>(kFade.count()));
    fadeOut->setStartValue(1.0);
    fadeOut->setEndValue(0.0);
    // Checked again here, since a new toast may have come up during the fade, and it must stay
    // visible.
    connect(fadeOut, &QPropertyAnimation::finished, toast_, [this, generation] {
      if (generation == generation_) toast_->hide();
    });
    fadeOut->start(QAbstractAnimation::DeleteWhenStopped);
  });
}

QString RVToastLayer::currentToast() const {
  return toast_->isHidden() ? QString() : toast_->text();
}

void RVToastLayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (child_) child_->setGeometry(rect());
  place();
}

void RVToastLayer::place() {
  // A layer 1000 wide allows 666, and one narrower than 150 still allows 100.
  const int maxWidth = std::max(100, width() * 2 / 3);
  toast_->setMaximumWidth(maxWidth);
  toast_->adjustSize();
  QSize size = toast_->size();
  toast_->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}

}  // namespace pkg_application_scaffold
