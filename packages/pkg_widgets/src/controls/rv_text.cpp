/*
 * Shows a text that wraps, stays on one line or fades out at its right edge. Size hints, height
 * for width, line count and painting all go through layOut, so what is measured is what gets
 * drawn. Lines beyond the maximum are parked far above the widget, and the measuring methods tell
 * them apart by their negative y. A change of text, parameters or font asks the parent layout to
 * measure again.
 */
#include "pkg_widgets/rv_text.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

namespace {
constexpr int kFadeWidth = 24;
constexpr int kNoWidth = 1 << 20;  // "as wide as the text wants"
}  // namespace

RVText::RVText(const QString& text, QWidget* parent) : RVText(Params{.text = text}, parent) {}

RVText::RVText(Params params, QWidget* parent) : QWidget(parent), params_(std::move(params)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag in the policy a parent layout would not ask heightForWidth, and wrapped
  // lines could be cut off.
  policy.setHeightForWidth(wraps());
  setSizePolicy(policy);
}

RVText::~RVText() = default;

void RVText::setText(const QString& text) {
  params_.text = text;
  updateGeometry();
  update();
}

void RVText::setParams(Params params) {
  params_ = std::move(params);
  // New parameters can switch wrapping on or off, so the policy has to follow.
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(wraps());
  setSizePolicy(policy);
  updateGeometry();
  update();
}

// Fading rules out wrapping, whatever softWrap says; an unset softWrap means wrapping.
bool RVText::wraps() const { return !params_.fade && params_.softWrap.value_or(true); }

QFont RVText::effectiveFont() const {
  return params_.style ? pkg_themes::toFont(*params_.style, font()) : font();
}

// The colour of the style goes first, then that of the theme, then the palette's.
QColor RVText::effectiveColor() const {
  if (params_.style && params_.style->color) return pkg_themes::toQColor(*params_.style->color);
  // The ambient text colour is the theme's body text.
  const auto theme = pkg_themes::RVThemeScope::of(this);
  if (theme->textTheme.bodyMedium.color)
    return pkg_themes::toQColor(*theme->textTheme.bodyMedium.color);
  return palette().color(QPalette::WindowText);
}

// Fills the layout and returns the height of the visible lines in whole pixels, rounded up: two
// lines of 16.5 give 33, three give 50.
int RVText::layOut(QTextLayout& layout, int width) const {
  QTextOption option;
  option.setWrapMode(wraps() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setText(params_.text);
  layout.setFont(effectiveFont());
  layout.setTextOption(option);
  // A negative maximum stands for no limit.
  const int maxLines = params_.maxLines.value_or(-1);
  layout.beginLayout();
  qreal y = 0;
  int lines = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    if (maxLines >= 0 && lines >= maxLines) {
      line.setNumColumns(0);  // the rest stays out of sight
      line.setPosition(QPointF(0, -1e6));
      continue;
    }
    // Unwrapped text gets a huge width, so that its natural width can be read afterwards. A
    // wrapped line gets at least 1 pixel, also while the widget has no width yet.
    line.setLineWidth(wraps() ? std::max(1, width) : kNoWidth);
    line.setPosition(QPointF(0, y));
    y += line.height();
    ++lines;
  }
  layout.endLayout();
  // With no line in sight the height is still one line of the font, so the widget does not
  // collapse.
  if (lines == 0) y = QFontMetrics(effectiveFont()).height();
  return static_cast<int>(std::ceil(y));
}

int RVText::lineCount() const {
  QTextLayout layout;
  layOut(layout, width());
  int lines = 0;
  for (int i = 0; i < layout.lineCount(); ++i) {
    if (layout.lineAt(i).y() >= 0) ++lines;
  }
  return lines;
}

// Compares the unwrapped width of the first line with the widget; text that fits exactly does not
// overflow.
bool RVText::overflows() const {
  QTextLayout layout;
  layOut(layout, kNoWidth);
  return layout.lineCount() > 0 && layout.lineAt(0).naturalTextWidth() > width();
}

QSize RVText::sizeHint() const {
  QTextLayout layout;
  const int h = layOut(layout, kNoWidth);
  qreal w = 0;
  for (int i = 0; i < layout.lineCount(); ++i) {
    if (layout.lineAt(i).y() >= 0) w = std::max(w, layout.lineAt(i).naturalTextWidth());
  }
  return {static_cast<int>(std::ceil(w)), h};
}

// Fading text may shrink to nothing in width, and unwrapped text keeps its full size. Wrapping
// text may shrink to about four characters, or to its own width if that is less: at 7 pixels a
// character, to 28.
QSize RVText::minimumSizeHint() const {
  const QFontMetrics metrics(effectiveFont());
  if (params_.fade) return {0, metrics.height()};
  if (!wraps()) return sizeHint();
  return {std::min(sizeHint().width(), metrics.averageCharWidth() * 4), metrics.height()};
}

bool RVText::hasHeightForWidth() const { return wraps(); }

int RVText::heightForWidth(int width) const {
  QTextLayout layout;
  return layOut(layout, width);
}

void RVText::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Another width can mean another number of lines, and so another height.
  if (wraps()) updateGeometry();
}

void RVText::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    updateGeometry();
  }
}

void RVText::paintEvent(QPaintEvent*) {
  rvGuarded("RVText.paint", [&] {
    QTextLayout layout;
    layOut(layout, width());
    QPainter p(this);
    p.setPen(effectiveColor());
    // A widget without width would give an empty buffer, which cannot be painted on.
    const bool fading = params_.fade && overflows() && width() > 0;
    if (!fading) {
      layout.draw(&p, QPointF(0, 0));
      return;
    }
    // Draw into a buffer and let the last pixels fade to transparent.
    QImage buffer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    buffer.setDevicePixelRatio(devicePixelRatioF());
    buffer.fill(Qt::transparent);
    {
      // This painter has to end before the buffer is drawn, hence the inner block.
      QPainter b(&buffer);
      b.setPen(effectiveColor());
      b.setFont(effectiveFont());
      layout.draw(&b, QPointF(0, 0));
      // Keeps the drawn text in proportion to the alpha of what is painted over it. At width 200
      // the text is whole up to 176 and gone at 200; the part left of the strip is not touched.
      b.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      QLinearGradient fade(width() - kFadeWidth, 0, width(), 0);
      fade.setColorAt(0, Qt::black);
      fade.setColorAt(1, Qt::transparent);
      b.fillRect(QRect(width() - kFadeWidth, 0, kFadeWidth, height()), fade);
    }
    p.drawImage(QPoint(0, 0), buffer);
  });
}

}  // namespace pkg_widgets
