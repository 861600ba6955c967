// The controls that draw icons, and the painter they share.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <optional>

#include "pkg_icons/rv_icons.h"

namespace pkg_icons {

// Draws an RVIcons value: its SVG when it has one, else its font glyph.
// Without a colour it takes the theme's icon colour (black without one);
// without a size the theme's icon size, else 24.
class RVIcon : public QWidget {
  Q_OBJECT

 public:
  explicit RVIcon(RVIcons icon, std::optional<QColor> color = {}, std::optional<double> size = {},
                  QWidget* parent = nullptr);

  RVIcons icon() const { return icon_; }
  void setIcon(RVIcons icon);
  void setColor(std::optional<QColor> color);
  void setIconSize(std::optional<double> size);

  // The colour and size it is drawn with now.
  QColor effectiveColor() const;
  double effectiveSize() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // The icon as a pixmap of size × size logical pixels at the device pixel
  // ratio, cached by icon, colour, size and ratio. An icon without a drawing
  // is logged and gives a transparent pixmap.
  static QPixmap pixmap(RVIcons icon, const QColor& color, double size, qreal devicePixelRatio);
  // Draws the icon centred in `rect` at `size`, at the painter's device pixel ratio.
  static void paint(QPainter& painter, const QRectF& rect, RVIcons icon, const QColor& color,
                    double size);
  // For standard widgets that take a QIcon (pixmaps for ratios 1 and 2).
  static QIcon qicon(RVIcons icon, const QColor& color, double size);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  RVIcons icon_;
  std::optional<QColor> color_;
  std::optional<double> size_;
};

// Loads the icon fonts once (Material Icons and Font Awesome from the
// system's font folders); false when one is missing, which is logged once.
bool loadIconFonts();

}  // namespace pkg_icons
