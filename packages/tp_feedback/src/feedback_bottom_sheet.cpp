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

StringFeedback::StringFeedback(FeedbackSubmitCallback submit, bool withDragHandle, QWidget* parent)
    : QWidget(parent) {
  const auto& texts = FeedbackLocalizations::of(parent ? parent : this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, withDragHandle ? 20 : 16, 16, 0);
  column->setSpacing(4);
  auto* description = new QLabel(texts.feedbackDescriptionText(), this);
  description->setObjectName("feedback_description");
  description->setTextFormat(Qt::PlainText);
  description->setWordWrap(true);
  description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2 + 2);
  column->addWidget(description);
  field_ = new QPlainTextEdit(this);
  field_->setObjectName("text_input_field");
  const int lines = field_->fontMetrics().lineSpacing() * 2;
  field_->setFixedHeight(lines + 2 * int(field_->document()->documentMargin()) + 4);
  column->addWidget(field_);
  column->addStretch(1);
  auto* button = new QPushButton(texts.submitButtonText(), this);
  button->setObjectName("submit_feedback_button");
  button->setFlat(true);
  QPalette pal = button->palette();
  pal.setColor(QPalette::ButtonText, QColor::fromRgba(FeedbackThemeData::activeModeColor.value()));
  button->setPalette(pal);
  connect(button, &QPushButton::clicked, this, [this, submit] {
    if (submit) submit(field_->toPlainText());
  });
  column->addWidget(button, 0, Qt::AlignHCenter);
  column->addSpacing(8);
}

FeedbackBottomSheet::FeedbackBottomSheet(FeedbackSubmitCallback submit,
                                         std::function<void(double)> progress, QWidget* parent)
    : QWidget(parent), progress_(std::move(progress)) {
  setObjectName("feedback_bottom_sheet");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  form_ = new StringFeedback(std::move(submit), true, this);
  layout->addWidget(form_);
  BackButtonInterceptor::add(this, [this] { return onBackButton(); }, 0);
}

FeedbackBottomSheet::~FeedbackBottomSheet() { BackButtonInterceptor::remove(this); }

void FeedbackBottomSheet::setAvailable(double height, double restFraction) {
  const bool atRest = extent_ <= minExtent_;
  available_ = std::max(0.0, height);
  minExtent_ = std::clamp(restFraction, 0.0, 1.0);
  extent_ = atRest ? minExtent_ : std::clamp(extent_, minExtent_, 1.0);
}

void FeedbackBottomSheet::setExtent(double extent) {
  extent_ = std::clamp(extent, minExtent_, 1.0);
  if (progress_) progress_(tp_feedback::sheetProgress(extent_, minExtent_));
}

bool FeedbackBottomSheet::resetToRest() {
  if (extent_ <= minExtent_) return false;
  setExtent(minExtent_);
  return true;
}

bool FeedbackBottomSheet::onBackButton() {
  if (tp_feedback::sheetProgress(extent_, minExtent_) == 0.0) return false;
  return resetToRest();
}

void FeedbackBottomSheet::mousePressEvent(QMouseEvent* event) {
  dragging_ = event->button() == Qt::LeftButton;
  dragStartY_ = event->globalPosition().y();
  dragStartExtent_ = extent_;
}

void FeedbackBottomSheet::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || available_ <= 0) return;
  const double dy = dragStartY_ - event->globalPosition().y();
  setExtent(dragStartExtent_ + dy / available_);
}

void FeedbackBottomSheet::mouseReleaseEvent(QMouseEvent*) {
  if (!dragging_) return;
  dragging_ = false;
  // Snap to the nearer of the rest size and the full height.
  setExtent(extent_ - minExtent_ < 1.0 - extent_ ? minExtent_ : 1.0);
}

void FeedbackBottomSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = (1 - tp_feedback::sheetProgress(extent_, minExtent_)) * 20;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
  p.fillPath(shape, palette().color(QPalette::Window));
  // Drag handle: a 30 x 5 bar centred in the top 20.
  p.setPen(Qt::NoPen);
  p.setBrush(property("dragHandleColor").value<QColor>());
  p.drawRoundedRect(QRectF(width() / 2.0 - 15, 7.5, 30, 5), 5, 5);
}

}  // namespace tp_feedback
