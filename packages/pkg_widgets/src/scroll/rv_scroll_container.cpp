/*
 * Puts a widget in a scroll view and adds a button that grows into sight once the view is scrolled
 * down and glides back to the top, and a pull past either end that springs back. The vertical
 * bar's value links the parts: scrollToTop and doScrollToBottom write it, and its valueChanged
 * signal leads to onScrolled, which decides on the button. The pull stays out of that value: wheel
 * events caught on the viewport go to bounce, and setOverscroll moves the viewport widget itself
 * by overscroll_ pixels.
 */
#include "pkg_widgets/rv_scroll_container.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "pkg_core_ui/color_extension.h"
#include "pkg_widgets/rv_scrollbar.h"
#include "pkg_widgets/rv_ui_error.h"
#include "rv_qt_timers.h"

namespace pkg_widgets {

namespace {

constexpr int kPromptSize = 40;
constexpr int kPromptMargin = 16;

// The toolkit's standard easing: slow at both ends, quick in the middle.
QEasingCurve standardCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // The first two points are control points; the last must be (1, 1) so that the curve covers the
  // whole run.
  curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
  return curve;
}

}  // namespace

// The round button of the scroll-to-top prompt, drawn at the animated scale.
class RVScrollContainer::Prompt : public QAbstractButton {
 public:
  explicit Prompt(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // A click on the prompt leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QString());
    resize(kPromptSize, kPromptSize);
  }
  void setScale(double scale) {
    scale_ = scale;
    // At scale 0 the button is hidden, not just drawn empty, so it can't catch clicks meant for
    // the content.
    setVisible(scale > 0.0);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    rvGuarded("RVScrollContainer.prompt.paint", [&] {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      // Only the drawing scales; the widget keeps its full size. At scale 0.5 the circle is 20
      // pixels wide and spans 10 to 30 in both directions.
      const double side = kPromptSize * scale_;
      const QPointF centre(width() / 2.0, height() / 2.0);
      const QRectF circle(centre.x() - side / 2, centre.y() - side / 2, side, side);
      // The dark theme's primary is the grey of its log panel: the circle and
      // its arrow take the nearest shades that stand out.
      const QColor fill = pkg_core_ui::ColorExtension::readableOn(
          palette().color(QPalette::Highlight), palette().color(QPalette::Window),
          pkg_core_ui::ColorExtension::kGraphicContrast);
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawEllipse(circle);
      // An upward arrow.
      QPen pen(
          pkg_core_ui::ColorExtension::readableOn(palette().color(QPalette::HighlightedText), fill,
                                                  pkg_core_ui::ColorExtension::kGraphicContrast),
          std::max(1.0, 2.0 * scale_));
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
      p.setPen(pen);
      // At full scale a is 8.8, so the shaft runs from y 28.8 up to 11.2 and the head's two ends
      // sit at y 20.
      const double a = side * 0.22;
      p.drawLine(QPointF(centre.x(), centre.y() + a), QPointF(centre.x(), centre.y() - a));
      QPainterPath head;
      head.moveTo(centre.x() - a, centre.y());
      head.lineTo(centre.x(), centre.y() - a);
      head.lineTo(centre.x() + a, centre.y());
      p.setBrush(Qt::NoBrush);
      p.drawPath(head);
    });
  }

 private:
  double scale_ = 0.0;
};

RVScrollContainer::RVScrollContainer(QWidget* child, std::optional<RVScrollPhysics> physics,
                                     QWidget* parent, pkg_rate_limit::Timers* timers)
    : QWidget(parent), physics_(physics), timers_(timers) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // A child that already scrolls is used as the view itself, since wrapping it would nest two
  // scroll areas; anything else, null included, gets a QScrollArea.
  if (auto* own = qobject_cast<QAbstractScrollArea*>(child)) {
    view_ = own;
  } else {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (child != nullptr) area->setWidget(child);
    area->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which turns the child's background filling on.
    if (child != nullptr) child->setAutoFillBackground(false);
    view_ = area;
  }
  layout->addWidget(view_);
  new RVScrollbar(view_);

  prompt_ = new Prompt(this);
  prompt_->setVisible(false);
  connect(prompt_, &QAbstractButton::clicked, this, [this] { scrollToTop(); });

  promptAnimation_ = new QVariantAnimation(this);
  promptAnimation_->setDuration(kPromptAnimationMs);
  promptAnimation_->setEasingCurve(standardCurve());
  connect(promptAnimation_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { prompt_->setScale(v.toDouble()); });

  scrollAnimation_ = new QVariantAnimation(this);
  scrollAnimation_->setDuration(kPromptAnimationMs);
  scrollAnimation_->setEasingCurve(standardCurve());
  // The glide goes through the scroll bar, so onScrolled sees each change and can hide the prompt
  // on the way up.
  connect(scrollAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    verticalScrollBar()->setValue(static_cast<int>(std::lround(v.toDouble())));
  });

  springBack_ = new QVariantAnimation(this);
  springBack_->setDuration(kSpringBackMs);
  springBack_->setEasingCurve(QEasingCurve::OutCubic);
  connect(springBack_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    rvGuarded("RVScrollContainer.springBack", [&] { setOverscroll(v.toInt()); });
  });
  view_->viewport()->installEventFilter(this);

  // Listens to the bar the view has at this moment; one installed on the view later would not
  // drive the prompt.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    rvGuarded("RVScrollContainer.scrolled", [&] { onScrolled(value); });
  });
}

RVScrollContainer::~RVScrollContainer() = default;

QScrollBar* RVScrollContainer::verticalScrollBar() const { return view_->verticalScrollBar(); }

QWidget* RVScrollContainer::scrollToTopPrompt() const { return prompt_; }

// Timers passed in are borrowed and win; otherwise a set of its own is created at the first call
// and kept.
pkg_rate_limit::Timers& RVScrollContainer::timers() {
  if (timers_ != nullptr) return *timers_;
  if (!ownTimers_) ownTimers_ = std::make_unique<detail::RVQtTimers>(this);
  return *ownTimers_;
}

// The maximum is read when the timer fires, so content added during the delay is counted. Each
// call starts a timer of its own and cancels none; the guarded pointer covers a container
// destroyed before the timer fires.
void RVScrollContainer::doScrollToBottom() {
  QPointer<RVScrollContainer> self(this);
  timers().start(std::chrono::milliseconds(kScrollToBottomDelayMs), [self] {
    if (!self) return;
    QScrollBar* bar = self->verticalScrollBar();
    bar->setValue(bar->maximum());
  });
}

void RVScrollContainer::scrollToTop() {
  scrollAnimation_->stop();
  // Both ends are doubles because the animation interpolates only between values of one type.
  // Starting from the current value lets a second click during a glide carry on from there.
  scrollAnimation_->setStartValue(static_cast<double>(verticalScrollBar()->value()));
  scrollAnimation_->setEndValue(0.0);
  scrollAnimation_->start();
}

void RVScrollContainer::setPhysics(std::optional<RVScrollPhysics> physics) {
  physics_ = physics;
  // An unset physics also differs from bouncing, so it too ends a running spring and puts the
  // viewport back.
  if (physics_ != RVScrollPhysics::bouncing) {
    springBack_->stop();
    setOverscroll(0);
  }
}

bool RVScrollContainer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_->viewport() && event->type() == QEvent::Wheel &&
      physics_ == RVScrollPhysics::bouncing) {
    bool taken = false;
    rvGuarded("RVScrollContainer.wheel", [&] {
      const auto* wheel = static_cast<const QWheelEvent*>(event);
      // Pixel deltas are used as they are; without them a usual wheel notch of 120 becomes 30.
      const int delta =
          wheel->pixelDelta().y() != 0 ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 4;
      taken = bounce(delta);
    });
    // True keeps the event from the viewport; false, when the view is not at the end being pushed,
    // lets it scroll as usual.
    return taken;
  }
  return QWidget::eventFilter(watched, event);
}

// A wheel that pushes past an end pulls the content after it, harder the
// further it already is, then the content springs back.
bool RVScrollContainer::bounce(int delta) {
  const QScrollBar* bar = verticalScrollBar();
  const bool pastTop = delta > 0 && bar->value() <= bar->minimum();
  const bool pastBottom = delta < 0 && bar->value() >= bar->maximum();
  if (!pastTop && !pastBottom) return false;
  // From rest a delta of 30 pulls by 15. At half of kMaxOverscroll the resistance factor is 0.5
  // and the same delta adds 8, 7.5 rounded; at the maximum it adds nothing.
  const double resistance = 1.0 - std::min(1.0, std::abs(overscroll_) / double(kMaxOverscroll));
  const int pulled = overscroll_ + static_cast<int>(std::lround(delta * 0.5 * resistance));
  // The old spring stops before the new pull is set, and the next one starts from the clamped
  // value, so quick wheel steps build on the pull still left.
  springBack_->stop();
  setOverscroll(std::clamp(pulled, -kMaxOverscroll, kMaxOverscroll));
  springBack_->setStartValue(overscroll_);
  springBack_->setEndValue(0);
  springBack_->start();
  return true;
}

void RVScrollContainer::setOverscroll(int offset) {
  QWidget* viewport = view_->viewport();
  // The origin is taken only at rest, as a displaced viewport's position already includes the
  // pull. With an origin of 0, pulls of 15 and then 23 put it at 23, not 38.
  if (overscroll_ == 0) viewportOrigin_ = viewport->pos();
  overscroll_ = offset;
  viewport->move(viewportOrigin_ + QPoint(0, offset));
}

void RVScrollContainer::onScrolled(int value) {
  // A short move leaves lastJudged_ as it was, so small steps in one direction add up until they
  // reach the distance and are judged.
  if (std::abs(value - lastJudged_) < kPromptRecheckDistance) return;
  lastJudged_ = value;
  setPromptShown(value > kPromptShowOffset);
}

void RVScrollContainer::setPromptShown(bool shown) {
  if (shown == promptShown_) return;
  promptShown_ = shown;
  // Read before the stop, so a prompt turned round midway goes on from its present scale: hidden
  // at 0.4, it shrinks from 0.4 instead of jumping to 1.
  const double from = promptAnimation_->state() == QAbstractAnimation::Running
                          ? promptAnimation_->currentValue().toDouble()
                          : (shown ? 0.0 : 1.0);
  promptAnimation_->stop();
  promptAnimation_->setStartValue(from);
  promptAnimation_->setEndValue(shown ? 1.0 : 0.0);
  placePrompt();
  prompt_->raise();
  promptAnimation_->start();
}

void RVScrollContainer::placePrompt() {
  // A hidden bar takes no room. In a container 400 wide with a visible bar of 10, the prompt's
  // left edge is at 400 - 10 - 16 - 40 = 334.
  const int scrollbar = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
  prompt_->move(width() - scrollbar - kPromptMargin - kPromptSize,
                height() - kPromptMargin - kPromptSize);
}

void RVScrollContainer::resizeEvent(QResizeEvent* event) {
  // The scroll view lays its viewport out afresh: drop any pull.
  springBack_->stop();
  // Set directly, because setOverscroll would move the viewport to an origin recorded before the
  // resize. At 0, the next pull records the new one.
  overscroll_ = 0;
  QWidget::resizeEvent(event);
  placePrompt();
}

}  // namespace pkg_widgets
