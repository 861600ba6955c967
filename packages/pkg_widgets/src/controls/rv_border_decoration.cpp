/*
 * Paints boxes with separately rounded corners, a border and a shadow, and builds the styles and
 * input decorations that describe them. RVBorderDecoration fills an RVBoxStyle, RVDecoratedBox
 * stores one, and paintBoxStyle draws it from back to front: shadow, border, fill. The input
 * decoration functions only choose colours and sizes from the theme around the context object;
 * drawing them is left to the caller.
 */
#include "pkg_widgets/rv_border_decoration.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/rv_ui_error.h"

namespace pkg_widgets {

namespace {

// Builds the outline clockwise from the top left corner, with the box enlarged by grow on every
// side. Rounded corners grow by the same amount to stay concentric, while a radius of 0 stays 0 so
// that square corners remain square in the shadow too.
QPainterPath roundedPath(const QRectF& r, const RVBoxStyle& s, double grow = 0) {
  const QRectF box = r.adjusted(-grow, -grow, grow, grow);
  const auto radius = [grow](double v) { return v > 0 ? v + grow : 0.0; };
  const double tl = radius(s.topLeft), tr = radius(s.topRight), bl = radius(s.bottomLeft),
               br = radius(s.bottomRight);
  QPainterPath path;
  path.moveTo(box.left() + tl, box.top());
  path.lineTo(box.right() - tr, box.top());
  // Qt measures arc angles counter-clockwise from three o'clock, so the negative sweep goes
  // clockwise, here from the top (90) to the right (0). Each arc must start where the line before
  // it ended, or arcTo adds a connecting line.
  if (tr > 0) path.arcTo(box.right() - 2 * tr, box.top(), 2 * tr, 2 * tr, 90, -90);
  path.lineTo(box.right(), box.bottom() - br);
  if (br > 0) path.arcTo(box.right() - 2 * br, box.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
  path.lineTo(box.left() + bl, box.bottom());
  if (bl > 0) path.arcTo(box.left(), box.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
  path.lineTo(box.left(), box.top() + tl);
  if (tl > 0) path.arcTo(box.left(), box.top(), 2 * tl, 2 * tl, 180, -90);
  path.closeSubpath();
  return path;
}

}  // namespace

void paintBoxStyle(QPainter& p, const QRectF& rect, const RVBoxStyle& s) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  if (s.shadow) {
    // A soft edge from rings of falling strength over the blur distance.
    const RVBoxShadow& sh = *s.shadow;
    // At least one step, so a blur below 2 still draws a shape and nothing is divided by zero. A
    // blur of 12 gives 6 shapes, the outermost grown by spread + 6 and the innermost by spread +
    // 1. Each has a sixth of the alpha, and their overlap makes the shadow denser towards the box.
    const int steps = std::max(1, static_cast<int>(sh.blur / 2));
    QColor c = sh.color;
    const double alpha = c.alphaF() / steps;
    for (int i = steps; i >= 1; --i) {
      c.setAlphaF(alpha);
      p.setBrush(c);
      p.drawPath(roundedPath(rect.translated(sh.offset), s, sh.spread + sh.blur * i / steps / 2));
    }
  }
  // Without a visible border the fill takes the whole rectangle; with one, the full shape is
  // painted in the border colour and the fill goes on top, inset by the border width.
  if (s.borderWidth > 0 && s.borderColor.alpha() > 0) {
    QPainterPath outer = roundedPath(rect, s);
    p.setBrush(s.borderColor);
    p.drawPath(outer);
    // The inner corners shrink by the border width so the border keeps an even thickness round the
    // bend: a radius of 2.5 with a width of 2 leaves 0.5. Wider borders stop at 0.
    RVBoxStyle inner = s;
    const double w = s.borderWidth;
    for (double* r : {&inner.topLeft, &inner.topRight, &inner.bottomLeft, &inner.bottomRight}) {
      *r = std::max(0.0, *r - w);
    }
    p.setBrush(s.color);
    // A translucent fill must replace the border colour already painted beneath it; blending would
    // let that colour show through the middle.
    p.setCompositionMode(s.color.alpha() == 255 ? QPainter::CompositionMode_SourceOver
                                                : QPainter::CompositionMode_Source);
    p.drawPath(roundedPath(rect.adjusted(w, w, -w, -w), inner));
  } else {
    p.setBrush(s.color);
    p.drawPath(roundedPath(rect, s));
  }
  p.restore();
}

RVBoxStyle RVBorderDecoration::all(const QColor& color, const QColor& borderColor, double radius,
                                   const RVBorderDecorationOptions& o) {
  RVBoxStyle s;
  s.color = color;
  s.borderColor = borderColor;
  s.borderWidth = o.borderWidth;
  // A radius of 0 leaves the corners at RVBoxStyle's own defaults, whatever the corner flags say.
  if (radius != 0) {
    s.topLeft = o.topLeft ? radius : 0;
    s.topRight = o.topRight ? radius : 0;
    s.bottomLeft = o.bottomLeft ? radius : 0;
    s.bottomRight = o.bottomRight ? radius : 0;
  }
  if (o.shadow) {
    QColor grey(0x9E, 0x9E, 0x9E);
    grey.setAlphaF(0.8);
    // The shadow drops by 3 only when all four corner flags are set; otherwise it stays centred.
    // The flags decide this, not the radius.
    const bool allCorners = o.topLeft && o.topRight && o.bottomLeft && o.bottomRight;
    s.shadow = RVBoxShadow{grey, 5, 13, allCorners ? QPointF(0, 3) : QPointF(0, 0)};
  }
  return s;
}

RVBoxStyle RVBorderDecoration::allRound(const QColor& borderColor,
                                        const RVRoundDecorationOptions& o) {
  return all(o.backgroundColor, borderColor, o.borderRadius,
             {.borderWidth = o.borderWidth,
              .bottomLeft = true,
              .bottomRight = true,
              .shadow = false,
              .topLeft = true,
              .topRight = true});
}

RVDecoratedBox::RVDecoratedBox(RVBoxStyle style, QSize size, QWidget* parent)
    : QWidget(parent), style_(std::move(style)) {
  setFixedSize(size);
}

void RVDecoratedBox::setBoxStyle(RVBoxStyle style) {
  style_ = std::move(style);
  update();
}

void RVDecoratedBox::paintEvent(QPaintEvent*) {
  rvGuarded("RVDecoratedBox.paint", [&] {
    QPainter p(this);
    paintBoxStyle(p, QRectF(rect()), style_);
  });
}

RVOutlineInputBorder RVRoundedBorderInput(const QColor& color) {
  return RVOutlineInputBorder{color, 1, 5, 4};
}

RVInputDecoration RVRoundedBorderInputDecoration(const QColor& color, const QObject* context,
                                                 const QString& label) {
  const auto theme = pkg_themes::RVThemeScope::of(context);
  const bool dark = !theme->isLight();
  RVInputDecoration d;
  d.labelText = label;
  d.enabledBorder = RVRoundedBorderInput(color);
  // In a dark theme this border is near white and ignores color, while enabledBorder uses color in
  // both themes.
  d.border = RVRoundedBorderInput(dark ? QColor(0xFA, 0xFA, 0xFA) : color);
  if (const auto& floating = theme->inputDecorationTheme.floatingLabelStyle) {
    // Takes over the theme's font settings, but its colour always gives way to the one passed in.
    d.labelStyle = *floating;
    d.labelStyle.color = pkg_themes::fromQColor(color);
  } else {
    d.labelStyle.fontSize = 14;
    d.labelStyle.color = dark ? pkg_themes::RVColor::rgb(0xDCDCDC) : pkg_themes::fromQColor(color);
  }
  return d;
}

}  // namespace pkg_widgets
