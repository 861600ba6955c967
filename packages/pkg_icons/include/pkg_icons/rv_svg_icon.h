// An SVG line icon drawn in one colour.
#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "pkg_icons/rv_icons.h"

namespace pkg_icons {

// An inherited setting for SVG icons. Nothing in this system installs one,
// so of() finds none; RVSvgIcon does not read it.
class RVSvgIconTheme : public QObject {
  Q_OBJECT

 public:
  std::optional<QColor> color;
  std::optional<double> size;

  static RVSvgIconTheme* install(QWidget* host);
  // The nearest one on `context` or above, or nullptr.
  static const RVSvgIconTheme* of(const QObject* context);

 private:
  using QObject::QObject;
};

class RVSvgIcon : public QWidget {
  Q_OBJECT

 public:
  RVSvgIcon(RVLucideIconsSvg svg, std::optional<QColor> color, double size,
            QWidget* parent = nullptr);

  // The given colour, else the theme's icon colour, else black.
  QColor effectiveColor() const;
  QSize sizeHint() const override;

  // The SVG (thinned) rendered at size × size logical pixels and ratio, every
  // drawn pixel in `color` (source-in), cached.
  static QPixmap pixmap(const RVLucideIconsSvg& svg, const QColor& color, double size,
                        qreal devicePixelRatio);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  RVLucideIconsSvg svg_;
  std::optional<QColor> color_;
  double size_;
};

}  // namespace pkg_icons
