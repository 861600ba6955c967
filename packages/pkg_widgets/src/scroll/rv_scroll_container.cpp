#include "pkg_widgets/rv_scroll_container.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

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
  curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
  return curve;
}

}  // namespace

// The round button of the scroll-to-top prompt, drawn at the animated scale.
class RVScrollContainer::Prompt : public QAbstractButton {
 public:
  explicit Prompt(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QString());
    resize(kPromptSize, kPromptSize);
  }
  void setScale(double scale) {
    scale_ = scale;
    setVisible(scale > 0.0);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    rvGuarded("RVScrollContainer.prompt.paint", [&] {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      const double side = kPromptSize * scale_;
      const QPointF centre(width() / 2.0, height() / 2.0);
      const QRectF circle(centre.x() - side / 2, centre.y() - side / 2, side, side);
      p.setPen(Qt::NoPen);
      p.setBrush(palette().color(QPalette::Highlight));
      p.drawEllipse(circle);
      // An upward arrow.
      QPen pen(palette().color(QPalette::HighlightedText), std::max(1.0, 2.0 * scale_));
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
      p.setPen(pen);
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
  if (auto* own = qobject_cast<QAbstractScrollArea*>(child)) {
    view_ = own;
  } else {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (child != nullptr) area->setWidget(child);
    area->viewport()->setAutoFillBackground(false);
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
  connect(scrollAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    verticalScrollBar()->setValue(static_cast<int>(std::lround(v.toDouble())));
  });

  connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { rvGuarded("RVScrollContainer.scrolled", [&] { onScrolled(value); }); });
}

RVScrollContainer::~RVScrollContainer() = default;

QScrollBar* RVScrollContainer::verticalScrollBar() const { return view_->verticalScrollBar(); }

QWidget* RVScrollContainer::scrollToTopPrompt() const { return prompt_; }

pkg_rate_limit::Timers& RVScrollContainer::timers() {
  if (timers_ != nullptr) return *timers_;
  if (!ownTimers_) ownTimers_ = std::make_unique<detail::RVQtTimers>(this);
  return *ownTimers_;
}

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
  scrollAnimation_->setStartValue(static_cast<double>(verticalScrollBar()->value()));
  scrollAnimation_->setEndValue(0.0);
  scrollAnimation_->start();
}

void RVScrollContainer::setPhysics(std::optional<RVScrollPhysics> physics) { physics_ = physics; }

void RVScrollContainer::onScrolled(int value) {
  if (std::abs(value - lastJudged_) < kPromptRecheckDistance) return;
  lastJudged_ = value;
  setPromptShown(value > kPromptShowOffset);
}

void RVScrollContainer::setPromptShown(bool shown) {
  if (shown == promptShown_) return;
  promptShown_ = shown;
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
  const int scrollbar = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
  prompt_->move(width() - scrollbar - kPromptMargin - kPromptSize,
                height() - kPromptMargin - kPromptSize);
}

void RVScrollContainer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePrompt();
}

}  // namespace pkg_widgets
