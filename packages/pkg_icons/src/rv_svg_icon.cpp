/*
 * Renders SVG text into one-coloured pixmaps and shows them in a widget. RVSvgIcon::paintEvent
 * asks the static pixmap() for its image, which looks in QPixmapCache first and otherwise thins
 * the text and hands it to renderSvgPixmap. Parse failures travel up as exceptions: pixmap() lets
 * them pass, while the paint event logs them and draws nothing.
 */
#include "pkg_icons/rv_svg_icon.h"

#include <QHashFunctions>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "pkg_core/logging.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "rv_svg_render.h"

namespace pkg_icons {

QPixmap renderSvgPixmap(const std::string& svg, const QColor& color, double size, qreal dpr) {
  QSvgRenderer renderer(QByteArray::fromStdString(svg));
  if (!renderer.isValid()) throw std::invalid_argument("The SVG document does not parse");
  const int px = std::max(1, static_cast<int>(std::ceil(size * dpr)));
  QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, px, px));
    // Every stroke takes the colour, whatever colour the document gives it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // Source-in multiplies the fill's alpha by the alpha already drawn, so a half-covered edge
    // pixel stays half transparent and empty ones stay empty.
    painter.fillRect(image.rect(), color);
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

// The host becomes the QObject parent and so owns and deletes the theme.
RVSvgIconTheme* RVSvgIconTheme::install(QWidget* host) { return new RVSvgIconTheme(host); }

// Looks through the children of context itself, then those of each ancestor in turn; among several
// on one level the earliest child wins.
const RVSvgIconTheme* RVSvgIconTheme::of(const QObject* context) {
  for (const QObject* object = context; object; object = object->parent()) {
    for (QObject* child : object->children()) {
      if (auto* theme = qobject_cast<RVSvgIconTheme*>(child)) return theme;
    }
  }
  return nullptr;
}

// Copies the record but not the characters it points to, so the text must outlive the widget.
// Records from the SVG table do, as they last for the whole process.
RVSvgIcon::RVSvgIcon(RVLucideIconsSvg svg, std::optional<QColor> color, double size,
                     QWidget* parent)
    : QWidget(parent), svg_(svg), color_(color), size_(size) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor RVSvgIcon::effectiveColor() const {
  if (color_) return *color_;
  // Outside any theme there is no icon colour: black.
  if (!pkg_themes::RVThemeScope::nearest(this)) return QColor(Qt::black);
  const auto theme = pkg_themes::RVThemeScope::of(this);
  return theme->iconTheme.color ? pkg_themes::toQColor(*theme->iconTheme.color) : QColor(Qt::black);
}

QSize RVSvgIcon::sizeHint() const {
  const int side = static_cast<int>(std::ceil(size_));
  return {side, side};
}

QPixmap RVSvgIcon::pixmap(const RVLucideIconsSvg& svg, const QColor& color, double size,
                          qreal devicePixelRatio) {
  // The key hashes the document and leaves the name out, so a changed text under the same name
  // gets its own entry.
  const QString key = QStringLiteral("rvsvg/%1/%2/%3/%4")
                          .arg(qHash(QByteArray(svg.svg)))
                          .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                          .arg(size)
                          .arg(devicePixelRatio);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  // A throw skips the insert, so a broken document is parsed again on the next request.
  pixmap = renderSvgPixmap(thinnedSvg(svg.svg), color, size, devicePixelRatio);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

void RVSvgIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  try {
    const QPixmap pm = pixmap(svg_, effectiveColor(), size_, devicePixelRatioF());
    const QPointF topLeft(width() / 2.0 - size_ / 2, height() / 2.0 - size_ / 2);
    painter.drawPixmap(QRectF(topLeft, QSizeF(size_, size_)), pm, QRectF(pm.rect()));
  } catch (const std::exception& e) {
    pkg_core::Logger("RVSvgIcon").severe(std::string("Cannot draw ") + svg_.name, e.what());
  }
}

}  // namespace pkg_icons
