/*
 * Builds the column of close, mode, undo, clear and pen colour buttons and paints the card behind
 * them. Clicks only run the owner's callbacks and change nothing here: the owner answers with
 * setState, which enables the buttons that fit the mode and marks the chosen pen. The enabled flag
 * also carries the look, since the mode buttons use their disabled state to show which mode is
 * active.
 */
#include "tp_feedback/controls_column.h"

#include <QPainter>
#include <QVBoxLayout>

#include "pkg_icons/rv_icon.h"
#include "tp_feedback/feedback_localizations.h"

namespace tp_feedback {
namespace {

QToolButton* iconButton(const char* key, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setObjectName(key);
  b->setIconSize(QSize(24, 24));
  b->setAutoRaise(true);
  b->setFixedSize(40, 40);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

// A one-pixel line without a frame shape: it is visible only through its auto-filled background,
// whose colour setColors puts into the Window role.
QFrame* divider(QWidget* parent) {
  auto* d = new QFrame(parent);
  d->setFixedSize(35, 1);
  d->setAutoFillBackground(true);
  return d;
}

}  // namespace

// The object name of a pen button. The width of 8 with zero fill keeps leading zeros of the alpha,
// and only the digits are upper-cased: 0xFF2196F3 gives "ff2196f3" and then "0xFF2196F3".
QString ControlsColumn::colorKey(QColor color) {
  return "0x" + QString("%1").arg(color.rgba(), 8, 16, QChar('0')).toUpper();
}

ControlsColumn::ControlsColumn(const FeedbackLocalizations& texts, std::vector<QColor> penColors,
                               ControlsColumnCallbacks callbacks, QWidget* parent)
    : QFrame(parent), callbacks_(std::move(callbacks)) {
  setObjectName("controls_column_id");
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 12, 6, 12);
  column->setSpacing(4);
  // Callbacks run from button slots: they are guarded where they are made.
  auto call = [](const auto& f, auto... args) {
    // An unset callback is skipped; calling an empty std::function would throw.
    if (f) f(args...);
  };

  close_ = iconButton("close_controls_column", this);
  connect(close_, &QToolButton::clicked, this, [this, call] { call(callbacks_.onClose); });
  column->addWidget(close_, 0, Qt::AlignHCenter);
  dividers_.push_back(divider(this));
  column->addWidget(dividers_.back(), 0, Qt::AlignHCenter);

  navigate_ = new VerticalTextButton(texts.navigate(), this);
  navigate_->setObjectName("navigate_button");
  connect(navigate_, &QAbstractButton::clicked, this,
          [this, call] { call(callbacks_.onModeSelected, FeedbackMode::navigate); });
  column->addWidget(navigate_, 0, Qt::AlignHCenter);
  dividers_.push_back(divider(this));
  column->addWidget(dividers_.back(), 0, Qt::AlignHCenter);

  draw_ = new VerticalTextButton(texts.draw(), this);
  draw_->setObjectName("draw_button");
  draw_->setMinimumWidth(20);
  connect(draw_, &QAbstractButton::clicked, this,
          [this, call] { call(callbacks_.onModeSelected, FeedbackMode::draw); });
  column->addWidget(draw_, 0, Qt::AlignHCenter);

  undo_ = iconButton("undo_button", this);
  connect(undo_, &QToolButton::clicked, this, [this, call] { call(callbacks_.onUndoStroke); });
  column->addWidget(undo_, 0, Qt::AlignHCenter);
  clear_ = iconButton("clear_button", this);
  connect(clear_, &QToolButton::clicked, this, [this, call] { call(callbacks_.onClearStrokes); });
  column->addWidget(clear_, 0, Qt::AlignHCenter);

  for (const QColor& color : penColors) {
    auto* b = new ColorSelectionIconButton(color, this);
    b->setObjectName(colorKey(color));
    // The colour is captured by value because the loop's reference is gone by the time of a click.
    connect(b, &QAbstractButton::clicked, this,
            [this, call, color] { call(callbacks_.onPenColorSelected, color); });
    column->addWidget(b, 0, Qt::AlignHCenter);
    colors_.push_back(b);
  }
  // Must come after all buttons and dividers exist, as it writes to each of them.
  setColors(card_, QColor(Qt::black), QColor::fromRgba(0x1F000000), QColor::fromRgba(0xFF2196F3));
}

// The button of the current mode is disabled, so it can't be chosen again and is painted in the
// active colour. In navigate mode undo, clear and the pens are disabled as well.
void ControlsColumn::setState(FeedbackMode currentMode, QColor selectedColor) {
  const bool draw = currentMode == FeedbackMode::draw;
  navigate_->setEnabled(draw);
  draw_->setEnabled(!draw);
  undo_->setEnabled(draw);
  clear_->setEnabled(draw);
  for (ColorSelectionIconButton* b : colors_) {
    b->setEnabled(draw);
    // Compared as 32-bit values, because QColor's own equality also looks at the colour model and
    // would tell apart equal colours held in different ones.
    b->setCurrent(b->penColor().rgba() == selectedColor.rgba());
  }
}

void ControlsColumn::setColors(QColor card, QColor foreground, QColor divider, QColor activeMode) {
  card_ = card;
  QPalette pal = palette();
  pal.setColor(QPalette::ButtonText, foreground);
  pal.setColor(QPalette::WindowText, foreground);
  pal.setColor(QPalette::Window, card);
  pal.setColor(QPalette::Button, card);
  // Child widgets inherit this palette, which is how the mode buttons get their text colour.
  setPalette(pal);
  QColor disabled = foreground;
  disabled.setAlphaF(0.38);
  for (auto [button, icon] :
       {std::pair{close_, pkg_icons::RVIcons::close}, std::pair{undo_, pkg_icons::RVIcons::undo},
        std::pair{clear_, pkg_icons::RVIcons::delete_}}) {
    QIcon qicon;
    // One pixmap per screen density and state; without a Disabled one QIcon would derive its own
    // greyed version.
    for (qreal ratio : {1.0, 2.0}) {
      qicon.addPixmap(pkg_icons::RVIcon::pixmap(icon, foreground, 24, ratio), QIcon::Normal);
      qicon.addPixmap(pkg_icons::RVIcon::pixmap(icon, disabled, 24, ratio), QIcon::Disabled);
    }
    button->setIcon(qicon);
  }
  for (QFrame* d : dividers_) {
    // Each divider needs its own Window colour, or it would inherit the card's and vanish against
    // it.
    QPalette dp = d->palette();
    dp.setColor(QPalette::Window, divider);
    d->setPalette(dp);
  }
  navigate_->setActiveColor(activeMode);
  draw_->setActiveColor(activeMode);
  update();
}

void ControlsColumn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(card_);
  // Only the rounded shape is filled, so the corners outside it stay see-through.
  p.drawRoundedRect(QRectF(rect()), 24, 24);
}

VerticalTextButton::VerticalTextButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
}

// Width and height are swapped because the text is drawn turned: a text 60 wide and 16 high asks
// for a button 32 wide and 76 high, with 8 of padding on each side.
QSize VerticalTextButton::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
  return QSize(text.height() + 16, text.width() + 16);
}

void VerticalTextButton::setActiveColor(QColor color) {
  activeColor_ = color;
  update();
}

void VerticalTextButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Moving the origin to the top right corner before the quarter turn brings the turned text back
  // inside the widget, reading downwards. A local point (x, y) lands on (width - y, x), so in a 32
  // x 76 button the 76 x 32 text rectangle covers it exactly.
  p.translate(width(), 0);
  p.rotate(90);
  p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : activeColor_);
  p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
}

ColorSelectionIconButton::ColorSelectionIconButton(QColor penColor, QWidget* parent)
    : QAbstractButton(parent), penColor_(penColor) {
  setCursor(Qt::PointingHandCursor);
}

void ColorSelectionIconButton::setCurrent(bool current) {
  current_ = current;
  update();
}

void ColorSelectionIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) p.setOpacity(0.38);
  // The inset leaves a clickable margin around the circle: a 40 x 40 button would show one 20
  // across. The selected pen is a filled disc, the others are rings.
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
