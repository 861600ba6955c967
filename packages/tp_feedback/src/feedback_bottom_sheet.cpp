/*
 * Builds the feedback form and the sheet that carries it, which a drag pulls from its rest size up
 * to full height. The sheet's size is a single number, extent_, a fraction of available_ that
 * stays between minExtent_ and 1. Drags, the settling animation and the back button change it
 * through setExtent, which also reports progress from 0 to 1 to the owner. The owner supplies the
 * space through setAvailable, which adjusts the extent without reporting.
 */
#include "tp_feedback/feedback_bottom_sheet.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "tp_feedback/back_button_interceptor.h"
#include "tp_feedback/feedback_layout.h"
#include "tp_feedback/feedback_localizations.h"
#include "tp_feedback/feedback_theme_data.h"

namespace tp_feedback {
namespace {

QColor qcolor(RVColor c) { return QColor::fromRgba(c.value()); }

void setTextColor(QWidget* w, QPalette::ColorRole role, QColor color) {
  QPalette pal = w->palette();
  pal.setColor(role, color);
  w->setPalette(pal);
}

}  // namespace

StringFeedback::StringFeedback(const FeedbackLocalizations& texts, FeedbackSubmitCallback submit,
                               bool withDragHandle, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, withDragHandle ? 20 : 16, 16, 0);
  column->setSpacing(4);
  description_ = new QLabel(texts.feedbackDescriptionText(), this);
  description_->setObjectName("feedback_description");
  description_->setTextFormat(Qt::PlainText);
  description_->setWordWrap(true);
  // Caps the wrapped description at two lines, with 2 pixels to spare; longer text does not push
  // the field down.
  description_->setMaximumHeight(description_->fontMetrics().lineSpacing() * 2 + 2);
  column->addWidget(description_);
  field_ = new QPlainTextEdit(this);
  field_->setObjectName("text_input_field");
  // Tab moves the focus on to the button instead of typing a tab into the text.
  field_->setTabChangesFocus(true);
  const int lines = field_->fontMetrics().lineSpacing() * 2;
  // Exactly two lines stay visible: with a line spacing of 16 and a document margin of 4, the
  // height is 32 + 8 + 4 = 44.
  field_->setFixedHeight(lines + 2 * int(field_->document()->documentMargin()) + 4);
  column->addWidget(field_);
  column->addStretch(1);
  button_ = new QPushButton(texts.submitButtonText(), this);
  button_->setObjectName("submit_feedback_button");
  button_->setFlat(true);
  button_->setCursor(Qt::PointingHandCursor);
  setTextColor(button_, QPalette::ButtonText, qcolor(FeedbackThemeData::activeModeColor));
  // The text is read at the click, so the callback gets what the field holds then. An empty
  // callback makes the button do nothing, and the field is not cleared here.
  connect(button_, &QPushButton::clicked, this, [this, submit] {
    if (submit) submit(field_->toPlainText());
  });
  column->addWidget(button_, 0, Qt::AlignHCenter);
  column->addSpacing(8);
}

void StringFeedback::applyTheme(const FeedbackThemeData& theme) {
  setTextColor(description_, QPalette::WindowText, qcolor(theme.bottomSheetDescriptionStyle.color));
  setTextColor(field_, QPalette::Text, qcolor(FeedbackThemeData::remarkFieldStyle.color));
}

StringFeedback* simpleFeedbackBuilder(const FeedbackLocalizations& texts,
                                      FeedbackSubmitCallback submit, bool inSheet,
                                      QWidget* parent) {
  return new StringFeedback(texts, std::move(submit), inSheet, parent);
}

FeedbackBottomSheet::FeedbackBottomSheet(const FeedbackLocalizations& texts,
                                         FeedbackSubmitCallback submit,
                                         std::function<void(double)> progress, QWidget* parent)
    : QWidget(parent), progress_(std::move(progress)) {
  setObjectName("feedback_bottom_sheet");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  form_ = simpleFeedbackBuilder(texts, std::move(submit), true, this);
  layout->addWidget(form_);
  settle_ = new QVariantAnimation(this);
  settle_->setDuration(300);
  // Decelerates into its resting place, like a released sheet.
  settle_->setEasingCurve(QEasingCurve::OutCubic);
  connect(settle_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { setExtent(v.toDouble()); });
  // The last frame lands exactly on the target, whatever the interpolation.
  connect(settle_, &QAbstractAnimation::finished, this, [this] { setExtent(settleTarget_); });
  // The registered lambda captures this, so the destructor has to remove it again.
  BackButtonInterceptor::add(
      this, [this] { return onBackButton(); }, 0);
}

FeedbackBottomSheet::~FeedbackBottomSheet() { BackButtonInterceptor::remove(this); }

void FeedbackBottomSheet::applyTheme(const FeedbackThemeData& theme) {
  sheetColor_ = qcolor(theme.feedbackSheetColor);
  handleColor_ = qcolor(theme.dragHandleColor);
  form_->applyTheme(theme);
  update();
}

// Whether the sheet rests is judged against the old minimum, before that is replaced. A resting
// sheet follows the new minimum, say from 0.3 to 0.4, while one pulled up to 0.7 stays at 0.7.
// Progress is not reported, because the overlay calls this from within its progress handling and a
// report would start that again.
void FeedbackBottomSheet::setAvailable(double height, double restFraction) {
  const bool atRest = extent_ <= minExtent_;
  available_ = std::max(0.0, height);
  minExtent_ = std::clamp(restFraction, 0.0, 1.0);
  extent_ = atRest ? minExtent_ : std::clamp(extent_, minExtent_, 1.0);
}

double FeedbackBottomSheet::progress() const {
  return tp_feedback::sheetProgress(extent_, minExtent_);
}

// The extent is stored before the callback runs, since the owner reads the sheet's new state while
// handling it.
void FeedbackBottomSheet::setExtent(double extent) {
  extent_ = std::clamp(extent, minExtent_, 1.0);
  update();
  if (progress_) progress_(progress());
}

bool FeedbackBottomSheet::resetToRest() {
  // This also ends a loop: the overlay answers a progress of 0 by calling resetToRest again, which
  // finds the sheet at rest and stops here.
  if (extent_ <= minExtent_) return false;
  // A glide still running would overwrite the rest extent with its next frame.
  settle_->stop();
  setExtent(minExtent_);
  return true;
}

bool FeedbackBottomSheet::onBackButton() {
  if (progress() == 0.0) return false;
  return resetToRest();
}

void FeedbackBottomSheet::mousePressEvent(QMouseEvent* event) {
  dragging_ = event->button() == Qt::LeftButton;
  if (dragging_) settle_->stop();  // caught mid-glide, it follows the pointer from here
  dragStartY_ = event->globalPosition().y();
  dragStartExtent_ = extent_;
}

void FeedbackBottomSheet::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || available_ <= 0) return;
  // Global coordinates are needed because the sheet itself moves and grows during the drag. Upward
  // movement is positive.
  const double dy = dragStartY_ - event->globalPosition().y();
  // Measured from the press, so rounding does not build up: with 800 available and a start at
  // 0.25, pulling up by 200 gives 0.5.
  setExtent(dragStartExtent_ + dy / available_);
}

// With a rest size of 0.25 the dividing point is 0.625: below it the sheet sinks back, and from
// exactly there upwards it opens fully.
void FeedbackBottomSheet::mouseReleaseEvent(QMouseEvent*) {
  if (!dragging_) return;
  dragging_ = false;
  // A released sheet settles at the nearer of its rest size and full height.
  settleTo(extent_ - minExtent_ < 1.0 - extent_ ? minExtent_ : 1.0);
}

void FeedbackBottomSheet::settleTo(double extent) {
  settle_->stop();
  settleTarget_ = extent;
  // Already on the target, the sheet needs no animation, but the owner still gets its progress
  // report.
  if (extent_ == extent) {
    setExtent(extent);
    return;
  }
  settle_->setStartValue(extent_);
  settle_->setEndValue(extent);
  settle_->start();
}

void FeedbackBottomSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Top corners round off less the further the sheet is pulled up.
  const double r = (1 - progress()) * 20;
  QPainterPath shape;
  // The shape reaches r below the widget, so its lower rounded corners are cut off and the bottom
  // edge stays square. At half progress r is 10.
  shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
  p.fillPath(shape, sheetColor_);
  // The drag handle: a 30 x 5 bar centred in the top 20.
  p.setPen(Qt::NoPen);
  p.setBrush(handleColor_);
  p.drawRoundedRect(QRectF(width() / 2.0 - 15, 7.5, 30, 5), 5, 5);
}

}  // namespace tp_feedback
