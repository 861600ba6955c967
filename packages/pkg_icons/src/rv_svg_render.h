#pragma once

#include <QColor>
#include <QPixmap>
#include <string>

namespace pkg_icons {

// The SVG rendered at size × size logical pixels and the ratio, every drawn
// pixel painted in `color` (source-in). Throws std::invalid_argument for a
// document that does not parse.
QPixmap renderSvgPixmap(const std::string& svg, const QColor& color, double size, qreal dpr);

}  // namespace pkg_icons
