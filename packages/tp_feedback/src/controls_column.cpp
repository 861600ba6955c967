#include "tp_feedback/controls_column.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "pkg_icons/rv_icon.h"
#include "tp_feedback/feedback_localizations.h"

namespace tp_feedback {
namespace {

QToolButton* iconButton(pkg_icons::RVIcons icon, const char* key, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(key);
  b->setIcon(pkg_icons::RVIcon::qicon(icon, parent->palette().color(QPalette::ButtonText), 24));
  b->setIconSize(QSize(24, 24));
  b->setAutoRaise(true);
  return b;
}

QFrame* divider(QWidget* parent) {
  auto* d = new QFrame(parent);
  d->setFixedSize(35, 1);
  d->setAutoFillBackground(true);
  d->setBackgroundRole(QPalette::Mid);
  return d;
}

}  // namespace

QString ControlsColumn::colorKey(QColor color) {
  return QString("0x%1").arg(color.rgba(), 8, 16, QChar('0')).toUpper().replace("0X", "0x");
}

ControlsColumn::ControlsColumn(std::vector<QColor> penColors, ControlsColumnCallbacks callbacks,
                               QWidget* parent)
    : QFrame(parent), penColors_(std::move(penColors)), callbacks_(std::move(callbacks)) {
  setObjectName("controls_column_id");
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 12, 0, 12);
  column->setSpacing(4);
  const auto& texts = FeedbackLocalizations::of(parent ? parent : this);

  auto* close = iconButton(pkg_icons::RVIcons::close, "close_controls_column", this);
  connect(close, &QToolButton::clicked, this, [this] { if (callbacks_.onClose) callbacks_.onClose(); });
  column->addWidget(close, 0, Qt::AlignHCenter);
  column->addWidget(divider(this), 0, Qt::AlignHCenter);

  auto* navigate = new VerticalTextButton(texts.navigate(), this);
  navigate->setObjectName("navigate_button");
  connect(navigate, &QAbstractButton::clicked, this,
          [this] { if (callbacks_.onModeSelected) callbacks_.onModeSelected(FeedbackMode::navigate); });
  column->addWidget(navigate, 0, Qt::AlignHCenter);
  column->addWidget(divider(this), 0, Qt::AlignHCenter);

  auto* draw = new VerticalTextButton(texts.draw(), this);
  draw->setObjectName("draw_button");
  draw->setMinimumWidth(20);
  connect(draw, &QAbstractButton::clicked, this,
          [this] { if (callbacks_.onModeSelected) callbacks_.onModeSelected(FeedbackMode::draw); });
  column->addWidget(draw, 0, Qt::AlignHCenter);

  auto* undo = iconButton(pkg_icons::RVIcons::refresh, "undo_button", this);
  connect(undo, &QToolButton::clicked, this, [this] { if (callbacks_.onUndoStroke) callbacks_.onUndoStroke(); });
  column->addWidget(undo, 0, Qt::AlignHCenter);
  auto* clear = iconButton(pkg_icons::RVIcons::delete_, "clear_button", this);
  connect(clear, &QToolButton::clicked, this, [this] { if (callbacks_.onClearStrokes) callbacks_.onClearStrokes(); });
  column->addWidget(clear, 0, Qt::AlignHCenter);

  for (const QColor& color : penColors_) {
    auto* b = new ColorSelectionIconButton(color, this);
    b->setObjectName(colorKey(color));
    connect(b, &QAbstractButton::clicked, this, [this, color] {
      if (callbacks_.onPenColorSelected) callbacks_.onPenColorSelected(color);
    });
    column->addWidget(b, 0, Qt::AlignHCenter);
  }
}

void ControlsColumn::setState(FeedbackMode currentMode, QColor selectedColor) {
  const bool draw = currentMode == FeedbackMode::draw;
  for (const char* key : {"navigate_button", "undo_button", "clear_button"}) {
    findChild<QWidget*>(key)->setEnabled(draw);
  }
  findChild<QWidget*>("draw_button")->setEnabled(!draw);
  for (auto* modeButton : {findChild<VerticalTextButton*>("navigate_button"),
                           findChild<VerticalTextButton*>("draw_button")}) {
    modeButton->setDisabledTextColor(activeModeColor_);
  }
  for (auto* b : findChildren<ColorSelectionIconButton*>()) {
    b->setEnabled(draw);
    b->setCurrent(b->penColor().rgba() == selectedColor.rgba());
  }
}

VerticalTextButton::VerticalTextButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
}

QSize VerticalTextButton::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
  return QSize(text.height() + 16, text.width() + 16);
}

void VerticalTextButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.translate(width(), 0);
  p.rotate(90);
  p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : disabledColor_);
  p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
}

ColorSelectionIconButton::ColorSelectionIconButton(QColor penColor, QWidget* parent)
    : QAbstractButton(parent), penColor_(penColor) {
  setCursor(Qt::PointingHandCursor);
}

void ColorSelectionIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.38);
  const QRectF circle = QRectF(rect()).adjusted(10, 10, -10, -10);
  if (current_) {
    p.setPen(Qt::NoPen);
    p.setBrush(penColor_);
  } else {
    p.setPen(QPen(penColor_, 2));
    p.setBrush(Qt::NoBrush);
  }
  p.drawEllipse(circle);
}

}  // namespace tp_feedback
