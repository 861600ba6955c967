// Drawing an icon: the SVG table first, else the glyph table; the result is a
// pixmap cached by icon, colour, size and device pixel ratio.
#include "pkg_icons/rv_icon.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPixmapCache>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>

#include "pkg_core/logging.h"
#include "pkg_icons/rv_svg_icon.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "rv_svg_render.h"

namespace pkg_icons {
namespace {

// A function-local static is constructed on first use, so the logger is ready even if an icon is
// drawn during static initialisation.
const pkg_core::Logger& logger() {
  static const pkg_core::Logger instance("RVIcon");
  return instance;
}

struct IconFonts {
  // Turns false as soon as one font cannot be found; the other families stay usable.
  bool complete = true;
  std::map<std::string, QString> families;  // our family name -> the loaded one
};

// The lambda runs once, on the first call, and later calls get the same result, so a font
// installed afterwards is not picked up. Needs a running QGuiApplication, as QFontDatabase does.
const IconFonts& iconFonts() {
  static const IconFonts fonts = [] {
    IconFonts result;
    const struct {
      const char* family;
      const char* path;
    } files[] = {
        // The Material Icons package, compiled into our resources by the build.
        {kMaterialIcons, ":/pkg_icons/fonts/material-icons.woff"},
        {kMaterialIconsOutlined, ":/pkg_icons/fonts/material-icons-outlined.woff"},
        {kFontAwesome, "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"},
    };
    for (const auto& file : files) {
      const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(file.path));
      // addApplicationFont returns -1 when a file cannot be loaded; the empty list then leads to
      // the lookup by family name below.
      QStringList loaded = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
      // Elsewhere than the Debian path the system may still have FontAwesome.
      if (loaded.isEmpty() && QFontDatabase::families().contains(QString::fromUtf8(file.family))) {
        loaded.append(QString::fromUtf8(file.family));
      }
      if (loaded.isEmpty()) {
        result.complete = false;
        logger().warning(std::string("Icon font missing: ") + file.path);
        continue;
      }
      // The name Qt reports may differ from our constant, so glyphs are looked up by ours and
      // drawn with Qt's.
      result.families[file.family] = loaded.first();
    }
    return result;
  }();
  return fonts;
}

QPixmap transparentPixmap(double size, qreal dpr) {
  // Rounds up to whole device pixels and keeps at least one, because a QPixmap of zero width is
  // null and cannot be painted on. Size 18 at ratio 1.25 gives 22.5, hence 23 pixels.
  const int px = std::max(1, static_cast<int>(std::ceil(size * dpr)));
  QPixmap pixmap(px, px);
  pixmap.fill(Qt::transparent);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

// Draws one font glyph centred in a square image. Throws when the family is not loaded or the
// kit's font has no such drawing; RVIcon::pixmap catches both.
QPixmap glyphPixmap(const RVIconData& glyph, const QColor& color, double size, qreal dpr) {
  if (std::string(glyph.fontFamily) == kImpositionIcons) {
    const char* svg = impositionGlyphSvg(glyph.codePoint);
    if (!svg) throw std::out_of_range("No drawing for this code point of the kit's icon font");
    // This path skips thinnedSvg, so these drawings keep their stroke width of 2, while those from
    // the SVG table are drawn at 1.6.
    return renderSvgPixmap(svg, color, size, dpr);
  }
  const auto& fonts = iconFonts().families;
  auto family = fonts.find(glyph.fontFamily);
  if (family == fonts.end()) {
    throw std::runtime_error(std::string("Icon font not loaded: ") + glyph.fontFamily);
  }
  const int px = std::max(1, static_cast<int>(std::ceil(size * dpr)));
  QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QFont font(family->second);
  font.setPixelSize(px);
  // Without this Qt would take a missing glyph from some other font and show an unrelated symbol.
  font.setStyleStrategy(QFont::NoFontMerging);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    const char32_t codePoint = glyph.codePoint;
    painter.drawText(QRectF(0, 0, px, px), Qt::AlignCenter, QString::fromUcs4(&codePoint, 1));
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

// The SVG wins when an icon stands in both tables; iconData, which throws for an icon without a
// glyph, is reached only when there is no SVG.
QPixmap buildPixmap(RVIcons icon, const QColor& color, double size, qreal dpr) {
  if (const RVLucideIconsSvg* svg = svgOf(icon)) return RVSvgIcon::pixmap(*svg, color, size, dpr);
  return glyphPixmap(iconData(icon), color, size, dpr);
}

}  // namespace

// Calling this early moves the cost of loading the fonts away from the first paint.
bool loadIconFonts() { return iconFonts().complete; }

QPixmap RVIcon::pixmap(RVIcons icon, const QColor& color, double size, qreal devicePixelRatio) {
  // The colour is written as eight hex digits including alpha, so shades differing only in opacity
  // get separate entries. RVIcons::add (value 1) in opaque red, size 24, ratio 2 gives
  // "rvicon/1/ffff0000/24/2".
  const QString key = QStringLiteral("rvicon/%1/%2/%3/%4")
                          .arg(static_cast<int>(icon))
                          .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                          .arg(size)
                          .arg(devicePixelRatio);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  try {
    pixmap = buildPixmap(icon, color, size, devicePixelRatio);
  } catch (const std::exception& e) {
    // A paint event must not throw: the icon is left out and the fault logged.
    logger().severe("Cannot draw " + toString(icon), e.what());
    pixmap = transparentPixmap(size, devicePixelRatio);
  }
  // The blank pixmap of a failed icon is cached too, so the error is not logged again on each
  // repaint while the entry lasts.
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

// Centres the icon in rect without scaling it to fit: size 24 in a 40 × 40 rect at the origin
// starts at (8, 8), and a larger icon overhangs the rect.
void RVIcon::paint(QPainter& painter, const QRectF& rect, RVIcons icon, const QColor& color,
                   double size) {
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QPixmap pm = pixmap(icon, color, size, dpr);
  const QPointF topLeft(rect.center().x() - size / 2, rect.center().y() - size / 2);
  // The source rectangle is in device pixels and the target in logical ones, so a 48-pixel pixmap
  // of ratio 2 fills 24 logical units.
  painter.drawPixmap(QRectF(topLeft, QSizeF(size, size)), pm, QRectF(pm.rect()));
}

QIcon RVIcon::qicon(RVIcons icon, const QColor& color, double size) {
  QIcon result;
  result.addPixmap(pixmap(icon, color, size, 1.0));
  result.addPixmap(pixmap(icon, color, size, 2.0));
  return result;
}

RVIcon::RVIcon(RVIcons icon, std::optional<QColor> color, std::optional<double> size,
               QWidget* parent)
    : QWidget(parent), icon_(icon), color_(color), size_(size) {
  // With a fixed policy a layout gives the widget exactly its sizeHint, which follows the icon
  // size.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RVIcon::setIcon(RVIcons icon) {
  icon_ = icon;
  update();
}

void RVIcon::setColor(std::optional<QColor> color) {
  color_ = color;
  update();
}

void RVIcon::setIconSize(std::optional<double> size) {
  size_ = size;
  // The size hint has changed, so the layout must ask for it again; a repaint alone would keep the
  // old space.
  updateGeometry();
  update();
}

QColor RVIcon::effectiveColor() const {
  if (color_) return *color_;
  // Outside any theme there is no icon colour: black.
  if (!pkg_themes::RVThemeScope::nearest(this)) return QColor(Qt::black);
  const auto theme = pkg_themes::RVThemeScope::of(this);
  return theme->iconTheme.color ? pkg_themes::toQColor(*theme->iconTheme.color) : QColor(Qt::black);
}

double RVIcon::effectiveSize() const {
  if (size_) return *size_;
  // Unlike the colour, the size is asked of the theme even without a scope around the widget; 24
  // applies when the theme sets none.
  return pkg_themes::RVThemeScope::of(this)->iconTheme.size.value_or(24.0);
}

QSize RVIcon::sizeHint() const {
  const int side = static_cast<int>(std::ceil(effectiveSize()));
  return {side, side};
}

void RVIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(rect()), icon_, effectiveColor(), effectiveSize());
}

void RVIcon::changeEvent(QEvent* event) {
  // The theme's colour and size may differ in the new place or palette.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange) {
    updateGeometry();
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace pkg_icons
