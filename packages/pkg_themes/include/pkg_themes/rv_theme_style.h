// A theme value as Qt draws it: palette, style sheet, colours and fonts.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>

#include "pkg_themes/rv_theme_data.h"

class QScrollBar;

namespace pkg_themes {

// A scroll bar that paints itself sets this property to true; the theme's
// scroll-bar rules leave it alone.
inline constexpr char kDrawsItselfProperty[] = "rvDrawsItself";

// The colours of the theme's scroll bars: an opaque track, and the thumb at
// rest, under the pointer and dragged, each standing out (3:1) from the track.
struct RVScrollBarColors {
  RVColor track;
  RVColor thumb;
  RVColor thumbHovered;
  RVColor thumbPressed;
};
RVScrollBarColors scrollBarColors(const RVThemeData& theme);

QColor toQColor(RVColor color);
RVColor fromQColor(const QColor& color);
// `base` with the style's size (in pixels), weight and family applied.
QFont toFont(const RVTextStyle& style, QFont base = QFont());

// The palette of the theme's colours for the standard widgets.
QPalette toPalette(const RVThemeData& theme);
// Style rules for the standard widgets the kit uses (buttons, tooltips,
// menus, dialogs, scroll bars, check boxes, group boxes, line edits).
QString toStyleSheet(const RVThemeData& theme);
// The scroll-bar rules of toStyleSheet(), on their own.
QString toScrollBarStyleSheet(const RVThemeData& theme);
// Sets the theme's scroll-bar rules on one bar (the palette does not reach
// what Qt's own styles draw for a bar).
void applyScrollBarStyle(QScrollBar* bar, const RVThemeData& theme);

// Sets the palette and the theme's body font on `host`, so the widgets below
// it follow the theme, and the tool tips' palette. No style sheet: below a
// style sheet Qt stops handing palettes down to widgets added later, and
// controls colour themselves by palette.
void applyTheme(QWidget* host, const RVThemeData& theme);
// The theme's palette as the application's own, and the tool tips': windows
// of their own (message boxes, Qt's file dialogs, pop-ups) take it, so they
// follow the theme like the window does. Every scroll bar shown from then on
// takes the theme's scroll-bar rules (applyScrollBarStyle), and those shown
// already take the new theme's.
void applyApplicationTheme(const RVThemeData& theme);
// Sets toStyleSheet() on one widget (a standard button, menu or field) that
// should look like the theme's component; its own children keep palettes.
void applyStyleSheet(QWidget* widget, const RVThemeData& theme);

}  // namespace pkg_themes
