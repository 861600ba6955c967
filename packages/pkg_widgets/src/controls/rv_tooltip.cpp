/*
 * Shows a message in a small window of its own once the pointer has stayed over the wrapped child
 * for a while. Entering starts the timer wait_, whose timeout builds the popup; leaving, hiding or
 * pressing the child stops the timer and takes the popup down. The message is a function, called
 * again by rebuild, so that its text can change with the language. Colours and font are read from
 * the theme each time the popup is built.
 */
#include "pkg_widgets/rv_tooltip.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/rv_follow_language.h"
#include "pkg_core_ui/color_extension.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

// The popup: a frameless tool window painted by hand, text always plain.
class RVTooltip::Popup : public QWidget {
 public:
  // Has no parent, so its owner must delete it. The font is set before the text is measured, as
  // the window's size is that of the text plus the padding on both sides.
  Popup(const QString& text, const QColor& background, const QColor& ink, const QFont& font)
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
        text_(text),
        background_(background),
        ink_(ink) {
    // Lets what lies behind show through outside the rounded corners.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing defers the deletion until the mouse handler that called close() has returned.
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(font);
    const QSize textSize = fontMetrics().size(0, text_);
    resize(textSize.width() + 2 * kPaddingH, textSize.height() + 2 * kPaddingV);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    rvGuarded("RVTooltip.paint", [&] {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(background_);
      p.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
      p.setPen(ink_);
      p.drawText(rect().adjusted(kPaddingH, kPaddingV, -kPaddingH, -kPaddingV),
                 Qt::AlignLeft | Qt::AlignVCenter, text_);
    });
  }
  void mousePressEvent(QMouseEvent*) override { close(); }  // a tap dismisses

 private:
  QString text_;
  QColor background_;
  QColor ink_;
};

// The layout makes the child this widget's own. Without a child an empty widget takes its place,
// so child_ is never null here.
RVTooltip::RVTooltip(RVTextFn message, QWidget* child, QWidget* parent)
    : QWidget(parent),
      message_(std::move(message)),
      child_(child != nullptr ? child : new QWidget) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child_);
  wait_.setSingleShot(true);
  wait_.setInterval(kWaitMs);
  connect(&wait_, &QTimer::timeout, this,
          [this] { rvGuarded("RVTooltip.show", [&] { showPopup(); }); });
  // Presses on the child go to the child itself, so the filter is how the tooltip learns of them.
  child_->installEventFilter(this);
  rebuild();
}

// The popup has no parent to delete it.
RVTooltip::~RVTooltip() { hidePopup(); }

void RVTooltip::setMessage(RVTextFn message) {
  message_ = std::move(message);
  rebuild();
}

// Evaluates the message again; when that leaves the tooltip inactive, a running wait and an open
// popup end too.
void RVTooltip::rebuild() {
  text_ = message_ ? message_() : QString();
  if (active()) {
    setCursor(Qt::WhatsThisCursor);
  } else {
    unsetCursor();
    wait_.stop();
    hidePopup();
  }
}

QWidget* RVTooltip::popup() const { return popup_.data(); }

void RVTooltip::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // While a popup is up, entering again does not start another wait.
  if (active() && !popup_) wait_.start();
}

void RVTooltip::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  wait_.stop();
  hidePopup();
}

void RVTooltip::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  detail::followLanguage(this, followsLanguage_, [this] { rebuild(); });
}

// The popup is a window of its own and would otherwise stay on screen after its widget is hidden.
void RVTooltip::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  wait_.stop();
  hidePopup();
}

bool RVTooltip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == child_ && event->type() == QEvent::MouseButtonPress) {
    wait_.stop();
    hidePopup();
  }
  // The press still reaches the child: the filter watches but does not consume.
  return false;
}

void RVTooltip::showPopup() {
  // Things may have changed while the timer ran, so both conditions are checked again.
  if (!active() || !isVisible()) return;
  hidePopup();
  const auto theme = pkg_themes::RVThemeScope::of(this);
  const QColor background = pkg_themes::toQColor(theme->colorScheme.onSurfaceVariant);
  // The theme's tooltip text colour is meant for its own teal box; on this
  // background only black or white, whichever contrasts most, reads.
  const QColor ink = pkg_core_ui::ColorExtension::mostContrastingBlackOrWhite(background);
  QFont font = this->font();
  if (const auto& style = theme->tooltipTheme.textStyle) font = pkg_themes::toFont(*style, font);
  popup_ = new Popup(text_, background, ink, font);
  // Centred under the child, kept on its screen.
  QPoint at = child_->mapToGlobal(QPoint(child_->width() / 2, child_->height())) +
              QPoint(-popup_->width() / 2, 4);
  if (const QScreen* screen = child_->screen()) {
    const QRect area = screen->availableGeometry();
    // Keeps the right edge on screen: with an area from 0 to 1919 and a popup of 200, x ends at
    // 1719 at most. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow, when the popup is wider than the screen.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup_->width())));
    // Without room below, it goes above the child with the same gap: child top 1040 and popup
    // height 30 give 1006.
    if (at.y() + popup_->height() > area.bottom()) {
      at.setY(child_->mapToGlobal(QPoint(0, 0)).y() - popup_->height() - 4);
    }
  }
  popup_->move(at);
  popup_->show();
}

void RVTooltip::hidePopup() {
  delete popup_.data();  // never from inside the popup's own events
  popup_ = nullptr;
}

}  // namespace pkg_widgets
