// A theme value as Qt draws it: palette, style sheet, colours and fonts.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>

#include "pkg_themes/rv_theme_data.h"

namespace pkg_themes {

QColor toQColor(RVColor color);
RVColor fromQColor(const QColor& color);
// `base` with the style's size (in pixels), weight and family applied.
QFont toFont(const RVTextStyle& style, QFont base = QFont());

// The palette of the theme's colours for the standard widgets.
QPalette toPalette(const RVThemeData& theme);
// Style rules for the standard widgets the kit uses (buttons, tooltips,
// menus, dialogs, scroll bars, check boxes, group boxes, line edits).
QString toStyleSheet(const RVThemeData& theme);

// Sets the palette, the style sheet and the theme's body font on `host`, so
// the standard widgets below it follow the theme.
void applyTheme(QWidget* host, const RVThemeData& theme);

}  // namespace pkg_themes
