/*
 * Turns theme data into what Qt widgets understand: palettes, fonts and style sheets. Colours that
 * must stand out are first moved to a shade with enough contrast, and palette and style sheet use
 * the same selection colours so that both ways of styling agree. applyTheme styles one widget and
 * what inherits from it, applyStyleSheet sets the full rules on a widget, and
 * applyApplicationTheme covers the whole program. For the last one, an event filter on the
 * application also gives scroll bars their rules as they are polished.
 */
#include "pkg_themes/rv_theme_style.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QToolTip>

#include "pkg_core_ui/color_extension.h"

namespace pkg_themes {
namespace {

// Alpha is written as 0 to 255, which Qt style sheets accept, unlike the 0 to 1 of web CSS.
QString css(RVColor c) {
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(c.alpha());
}

// `overlay` painted over `base` with the overlay's alpha.
RVColor blend(RVColor base, RVColor overlay) {
  const double a = overlay.alpha() / 255.0;
  // Adding 0.5 rounds to the nearest value. Black at alpha 13 over a white channel gives 255 * (1
  // - 13 / 255) = 242.
  auto ch = [a](int b, int o) { return static_cast<int>(b * (1 - a) + o * a + 0.5); };
  return RVColor::argb(base.alpha(), ch(base.red(), overlay.red()),
                       ch(base.green(), overlay.green()), ch(base.blue(), overlay.blue()));
}

// Palette, style sheet and scroll bars all take their text colour from here, so a theme that sets
// none for its body text falls back to the same one everywhere.
RVColor textColor(const RVThemeData& t) {
  return t.textTheme.bodyMedium.color.value_or(t.colorScheme.onSurface);
}

// `color` on the opaque `background`, or the nearest shade that stands out
// from it by `ratio`, as an 8-bit pixel that still does after rounding.
RVColor shadeReaching(RVColor color, RVColor background, double ratio) {
  using pkg_core_ui::ColorExtension::contrastRatio;
  using pkg_core_ui::ColorExtension::readableOn;
  const QColor under = toQColor(background);
  // Rounding a shade to 8 bits can push it just under the ratio, so the aim rises in steps of
  // 0.01, by up to about 0.2, until the rounded pixel passes. Each try starts again from the
  // original colour.
  for (double aim = ratio; aim < ratio + 0.2; aim += 0.01) {
    const QColor shade = readableOn(toQColor(color), under, aim);
    const QColor pixel(shade.red(), shade.green(), shade.blue());
    if (contrastRatio(pixel, under) >= ratio) return fromQColor(pixel);
  }
  // No aim produced a pixel that passes, so the strongest contrast there is takes over, at the
  // cost of the hue.
  return mostContrastingBlackOrWhite(background);
}

// The current row of a list, a selection: the theme's primary where it
// stands out (3:1) from the canvas, else its nearest shade that does. Qt's
// styles lay a selection down a shade darker than the palette gives it: the
// aim is a little above the ratio.
RVColor selectionColor(const RVThemeData& t) {
  return shadeReaching(t.colorScheme.primary, t.canvasColor,
                       pkg_core_ui::ColorExtension::kGraphicContrast + 0.1);
}

// Measured against the selection colour and not the canvas, because that is what lies behind
// selected text. It must therefore use the adjusted colour, not the theme's primary.
RVColor selectionTextColor(const RVThemeData& t) {
  const RVColor selection = selectionColor(t);
  return shadeReaching(mostContrastingBlackOrWhite(selection), selection,
                       pkg_core_ui::ColorExtension::kTextContrast);
}

// A plain rectangle gives 0 and a rounded one its own radius. No shape, or the toolkit's default
// kind, gives the fallback.
QString radius(const std::optional<RVShape>& shape, double fallback) {
  if (shape && shape->kind == RVShape::Kind::roundedRectangle) {
    return QString::number(shape->radius);
  }
  if (shape && shape->kind == RVShape::Kind::rectangle) return QStringLiteral("0");
  return QString::number(fallback);
}

// Fills the gaps of a button style from the theme, so a style with every field unset still yields
// complete rules. The foreground falls back to the contrast of the background actually used.
QString buttonRules(const QString& selector, const RVButtonStyle& b, const RVThemeData& t) {
  const RVColor bg = b.backgroundColor.value_or(t.colorScheme.primary);
  const RVColor fg = b.foregroundColor.value_or(mostContrastingBlackOrWhite(bg));
  // Style sheets have no overlay layer, so the tint is mixed into the background beforehand.
  // Without an overlay the hover colour equals the background.
  const RVColor hover = blend(bg, b.overlayColor.value_or(RVColor::transparent()));
  const RVColor pressed = blend(bg, b.pressedOverlayColor.value_or(RVColor::transparent()));
  const std::optional<RVBorderSide> side = b.shape ? b.shape->side : std::nullopt;
  const QString border =
      side ? QStringLiteral("%1px solid %2").arg(side->width).arg(css(side->color))
           : QStringLiteral("none");
  const RVEdgeInsets pad = b.padding.value_or(RVEdgeInsets::symmetric(4, 12));
  QString rules;
  // The texts for places 1 to 5 go in with one call and the numbers after them fill 6 to 9. The
  // insets follow the style sheet order: top, right, bottom, left.
  rules += QStringLiteral(
               "%1 { background-color: %2; color: %3; border: %4; border-radius: %5px; "
               "padding: %6px %7px %8px %9px; }\n")
               .arg(selector, css(bg), css(fg), border, radius(b.shape, 20))
               .arg(pad.top)
               .arg(pad.right)
               .arg(pad.bottom)
               .arg(pad.left);
  rules += QStringLiteral("%1:hover { background-color: %2; }\n").arg(selector, css(hover));
  // Has to follow the hover rule: a pressed button is usually hovered too, and of two equally
  // specific rules the later one wins.
  rules += QStringLiteral("%1:pressed { background-color: %2; }\n").arg(selector, css(pressed));
  rules += QStringLiteral("%1:disabled { color: %2; }\n")
               .arg(selector, css(b.disabledForegroundColor.value_or(t.disabledColor)));
  return rules;
}

}  // namespace

QColor toQColor(RVColor c) { return QColor(c.red(), c.green(), c.blue(), c.alpha()); }

RVColor fromQColor(const QColor& c) {
  return RVColor::argb(c.alpha(), c.red(), c.green(), c.blue());
}

// Fields the style leaves unset keep the value of the base font.
QFont toFont(const RVTextStyle& style, QFont base) {
  if (style.fontFamily) base.setFamily(QString::fromStdString(*style.fontFamily));
  // Sizes are pixels, not points, and are rounded to whole ones: 12.5 becomes 13.
  if (style.fontSize) base.setPixelSize(static_cast<int>(*style.fontSize + 0.5));
  // QFont's weights run on the same scale of 1 to 1000, so 500 can be passed on unchanged.
  if (style.fontWeight) base.setWeight(static_cast<QFont::Weight>(*style.fontWeight));
  if (style.letterSpacing) base.setLetterSpacing(QFont::AbsoluteSpacing, *style.letterSpacing);
  return base;
}

QPalette toPalette(const RVThemeData& t) {
  const RVColorScheme& s = t.colorScheme;
  const QColor text = toQColor(textColor(t));
  QPalette p;
  p.setColor(QPalette::Window, toQColor(t.scaffoldBackgroundColor));
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, toQColor(t.canvasColor));
  p.setColor(QPalette::AlternateBase, toQColor(s.surfaceContainer));
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, toQColor(s.primary));
  p.setColor(QPalette::ButtonText, toQColor(s.onPrimary));
  p.setColor(QPalette::BrightText, toQColor(s.onPrimary));
  // The adjusted colour, not the raw primary, because a primary close to the canvas would leave
  // the selected row hard to see.
  p.setColor(QPalette::Highlight, toQColor(selectionColor(t)));
  p.setColor(QPalette::HighlightedText, toQColor(selectionTextColor(t)));
  p.setColor(QPalette::Link, toQColor(s.primary));
  p.setColor(QPalette::PlaceholderText, toQColor(RVColor::rgb(0x7F7F7F)));
  // A theme without a tooltip decoration gets an empty one, and each missing colour then falls
  // back to the inverse surface pair.
  const RVBoxDecoration tip = t.tooltipTheme.decoration.value_or(RVBoxDecoration{});
  p.setColor(QPalette::ToolTipBase, toQColor(tip.color.value_or(s.inverseSurface)));
  p.setColor(
      QPalette::ToolTipText,
      toQColor(
          t.tooltipTheme.textStyle.value_or(RVTextStyle{}).color.value_or(s.onInverseSurface)));
  const QColor disabled = toQColor(t.disabledColor);
  // Must come after the calls above: setColor without a group writes all groups, the disabled one
  // included, and would overwrite these.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, disabled);
  }
  return p;
}

QString toStyleSheet(const RVThemeData& t) {
  const RVColorScheme& s = t.colorScheme;
  QString sheet;
  // A theme without this button style adds no rule, so such buttons keep the look they have from
  // the palette and the widget style.
  if (t.filledButtonTheme)
    sheet += buttonRules(QStringLiteral("QPushButton"), *t.filledButtonTheme, t);
  if (t.outlinedButtonTheme) {
    // Works on a copy because the theme is const. Flat buttons are the outlined ones here, and the
    // attribute in the selector makes these rules outrank the plain QPushButton ones.
    RVButtonStyle outlined = *t.outlinedButtonTheme;
    outlined.backgroundColor = RVColor::transparent();
    outlined.foregroundColor = s.primary;
    sheet += buttonRules(QStringLiteral("QPushButton[flat=\"true\"]"), outlined, t);
  }
  // Square corners: the tooltip's box is square whatever radius it is given.
  const RVBoxDecoration tip = t.tooltipTheme.decoration.value_or(RVBoxDecoration{});
  const RVTextStyle tipText = t.tooltipTheme.textStyle.value_or(RVTextStyle{});
  const RVEdgeInsets tipPad = t.tooltipTheme.padding.value_or(RVEdgeInsets::all(4));
  // One padding serves all four sides and is taken from the top inset. Two decimals turn 20 / 3
  // into 6.67px.
  sheet += QStringLiteral(
               "QToolTip { background-color: %1; color: %2; border: %3; border-radius: 0px; "
               "padding: %4px; font-size: %5px; }\n")
               .arg(css(tip.color.value_or(s.inverseSurface)),
                    css(tipText.color.value_or(s.onInverseSurface)),
                    tip.border ? QStringLiteral("%1px solid %2")
                                     .arg(tip.border->width)
                                     .arg(css(tip.border->color))
                               : QStringLiteral("none"))
               .arg(tipPad.top, 0, 'f', 2)
               .arg(tipText.fontSize.value_or(12));
  // The text colour is computed from the popup colour actually used, since a theme can set that
  // without giving a matching text colour.
  const RVColor popup = t.popupMenuTheme.color.value_or(s.surfaceContainer);
  sheet += QStringLiteral(
               "QMenu { background-color: %1; color: %2; }\n"
               "QMenu::item:selected { background-color: %3; color: %4; }\n")
               .arg(css(popup), css(mostContrastingBlackOrWhite(popup)), css(s.primary),
                    css(s.onPrimary));
  sheet += QStringLiteral("QDialog, QMessageBox { background-color: %1; }\n")
               .arg(css(t.dialogTheme.backgroundColor.value_or(s.surface)));
  // Repeats the colours toPalette gives for base, text and selection, so an input or list looks
  // the same with the sheet as with the palette alone.
  sheet += QStringLiteral(
               "QLineEdit, QPlainTextEdit, QTextEdit, QListView, QTreeView { background-color: "
               "%1; color: %2; selection-background-color: %3; selection-color: %4; }\n")
               .arg(css(t.canvasColor), css(textColor(t)), css(selectionColor(t)),
                    css(selectionTextColor(t)));
  sheet += toScrollBarStyleSheet(t);
  return sheet;
}

RVScrollBarColors scrollBarColors(const RVThemeData& t) {
  // A track a tint of the text off the canvas, whatever lies behind the bar;
  // the thumb a stronger tint of it, in the nearest shade that stands out
  // (3:1) from the track where the tint would not.
  const RVColor ink = textColor(t);
  // The canvas is made opaque because contrast can only be measured against a colour that nothing
  // shows through.
  const RVColor canvas =
      RVColor::argb(255, t.canvasColor.red(), t.canvasColor.green(), t.canvasColor.blue());
  // About 5 % of the text colour: black text on a white canvas gives a track of 242.
  const RVColor track = blend(canvas, ink.withAlpha(13));
  auto thumb = [&](int alpha) {
    return shadeReaching(blend(track, ink.withAlpha(alpha)), track,
                         pkg_core_ui::ColorExtension::kGraphicContrast);
  };
  // Plain, hovered and pressed use about 35, 50 and 60 % of the text colour. With black text on a
  // track of 242 the first tint is 158, only about 2.4:1, so it is darkened until it reaches 3:1;
  // the second is 121 and already passes.
  return {track, thumb(89), thumb(128), thumb(153)};
}

QString toScrollBarStyleSheet(const RVThemeData& t) {
  const RVScrollBarColors c = scrollBarColors(t);
  // No arrow buttons: the track runs the bar's whole length, as the kit's own bar does.
  return QStringLiteral(
             "QScrollBar:vertical { background: %1; width: 12px; margin: 0px; border: none; }\n"
             "QScrollBar:horizontal { background: %1; height: 12px; margin: 0px; border: none; }\n"
             "QScrollBar::handle { background: %2; border-radius: 4px; margin: 2px; }\n"
             "QScrollBar::handle:vertical { min-height: 24px; }\n"
             "QScrollBar::handle:horizontal { min-width: 24px; }\n"
             "QScrollBar::handle:hover { background: %3; }\n"
             "QScrollBar::handle:pressed { background: %4; }\n"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; "
             "background: none; }\n"
             "QScrollBar::add-page, QScrollBar::sub-page { background: none; }\n")
      .arg(css(c.track), css(c.thumb), css(c.thumbHovered), css(c.thumbPressed));
}

void applyScrollBarStyle(QScrollBar* bar, const RVThemeData& theme) {
  const QString sheet = toScrollBarStyleSheet(theme);
  // Setting a sheet restyles the bar even when the text is the same, and ScrollBarRules calls this
  // while a bar is being polished, so an equal sheet is skipped.
  if (bar->styleSheet() != sheet) bar->setStyleSheet(sheet);
}

// Palette and font pass down to child widgets that have not set their own, so the host is enough
// for its subtree.
void applyTheme(QWidget* host, const RVThemeData& theme) {
  host->setPalette(toPalette(theme));
  // A plain child widget does not paint its own background; without this the window colour just
  // set would not show on it.
  host->setAutoFillBackground(true);
  // The host's present font is the base, so family or spacing the theme leaves unset stays as it
  // is.
  host->setFont(toFont(theme.textTheme.bodyMedium, host->font()));
  // Tool tips are windows of their own, outside any subtree.
  QToolTip::setPalette(toPalette(theme));
}

namespace {

// Gives every scroll bar of the program the application theme's rules as it
// is first polished, and again when the theme changes. A bar that draws
// itself, or has rules of its own (a dialog following the theme of its
// window), is left alone.
class ScrollBarRules : public QObject {
 public:
  static ScrollBarRules& instance() {
    // The application owns the filter and deletes it. The QPointer then turns null, so a later
    // application object gets a new filter instead of a dangling pointer.
    static QPointer<ScrollBarRules> rules;
    if (!rules) {
      rules = new ScrollBarRules(qApp);
      qApp->installEventFilter(rules);
    }
    return *rules;
  }

  // Bars polished already (a scroll area polishes its bars as it is made)
  // take it now.
  void setTheme(const RVThemeData& theme) {
    // Stored before the loop because style() reads it, and kept as a copy so that bars polished
    // later do not depend on the caller's object.
    theme_ = std::make_shared<const RVThemeData>(theme);
    for (QWidget* widget : QApplication::allWidgets()) {
      if (auto* bar = qobject_cast<QScrollBar*>(widget)) style(bar);
    }
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // Polish arrives before a widget is first shown, so a new bar has its rules by the time it is
    // seen.
    if (event->type() == QEvent::Polish) {
      if (auto* bar = qobject_cast<QScrollBar*>(object)) style(bar);
    }
    // The event is only observed; returning true would keep the bar from being polished at all.
    return false;
  }

 private:
  void style(QScrollBar* bar) {
    // Before the first setTheme there is nothing to apply, so bars polished until then wait for
    // the pass over all widgets.
    if (!theme_ || bar->property(kDrawsItselfProperty).toBool()) return;
    // A sheet on an unmarked bar was set by someone else and is kept. On a marked bar the sheet is
    // ours, so a new theme may replace it.
    if (!bar->property(kOurs).toBool() && !bar->styleSheet().isEmpty()) return;
    // Marked before the sheet goes on, so a polish that the sheet sets off already finds the bar
    // marked as ours.
    bar->setProperty(kOurs, true);
    applyScrollBarStyle(bar, *theme_);
  }

  using QObject::QObject;
  static constexpr char kOurs[] = "rvApplicationScrollBarRules";
  // Null until a theme has been set; style() checks for that.
  std::shared_ptr<const RVThemeData> theme_;
};

}  // namespace

// Sets colours and scroll bars for the whole program, but no font and none of the button or menu
// rules; those come from applyTheme and applyStyleSheet.
void applyApplicationTheme(const RVThemeData& theme) {
  QApplication::setPalette(toPalette(theme));
  QToolTip::setPalette(toPalette(theme));
  ScrollBarRules::instance().setTheme(theme);
}

// Replaces any sheet the widget had. The rules reach its children too, scroll bars included.
void applyStyleSheet(QWidget* widget, const RVThemeData& theme) {
  widget->setStyleSheet(toStyleSheet(theme));
}

}  // namespace pkg_themes
