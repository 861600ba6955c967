// Box and input-field decorations: values, and how to paint them.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>

#include "pkg_themes/rv_theme_data.h"

class QPainter;

namespace pkg_widgets {

struct RVBoxShadow {
  QColor color;
  double spread = 0;
  double blur = 0;
  QPointF offset;
  friend bool operator==(const RVBoxShadow&, const RVBoxShadow&) = default;
};

// A filled box with a border of one width on all four sides and a radius per corner.
struct RVBoxStyle {
  QColor color = Qt::transparent;
  QColor borderColor = Qt::transparent;
  double borderWidth = 1;
  double topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;  // corner radii
  std::optional<RVBoxShadow> shadow;
  friend bool operator==(const RVBoxStyle&, const RVBoxStyle&) = default;
};

// Paints `style` filling `rect` (the border drawn inside it), shadow first.
void paintBoxStyle(QPainter& painter, const QRectF& rect, const RVBoxStyle& style);

struct RVBorderDecorationOptions {
  double borderWidth = 1;
  bool bottomLeft = false;
  bool bottomRight = false;
  bool shadow = false;
  bool topLeft = false;
  bool topRight = false;
};

struct RVRoundDecorationOptions {
  QColor backgroundColor = Qt::transparent;
  double borderRadius = 10;
  double borderWidth = 1;
};

class RVBorderDecoration {
 public:
  RVBorderDecoration() = delete;
  // Filled with `color`, bordered in `borderColor`. With a radius other than 0
  // the corners whose flag is set are rounded; with 0 none is. The shadow is
  // grey #9E9E9E at 80 %, spread 5, blur 13, 3 down when all four corners are
  // rounded and straight under the box otherwise.
  static RVBoxStyle all(const QColor& color, const QColor& borderColor, double radius,
                        const RVBorderDecorationOptions& options = {});
  // All four corners rounded, no shadow.
  static RVBoxStyle allRound(const QColor& borderColor,
                             const RVRoundDecorationOptions& options = {});
};

// A box of a fixed size painted with a style (a colour swatch, a frame).
class RVDecoratedBox : public QWidget {
  Q_OBJECT

 public:
  RVDecoratedBox(RVBoxStyle style, QSize size, QWidget* parent = nullptr);
  const RVBoxStyle& boxStyle() const { return style_; }
  void setBoxStyle(RVBoxStyle style);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  RVBoxStyle style_;
};

// An outlined input border: rounded corners and a gap around the floating label.
struct RVOutlineInputBorder {
  QColor color;
  double width = 1;
  double radius = 5;
  double gapPadding = 4;
  friend bool operator==(const RVOutlineInputBorder&, const RVOutlineInputBorder&) = default;
};

// The decoration of an outlined field: its floating label and two borders.
struct RVInputDecoration {
  QString labelText;
  pkg_themes::RVTextStyle labelStyle;
  RVOutlineInputBorder enabledBorder;  // while the field takes input
  RVOutlineInputBorder border;         // otherwise (disabled or focused)
};

// One pixel in `color`, corners of 5, a gap of 4 around the label.
RVOutlineInputBorder RVRoundedBorderInput(const QColor& color);
// `label` over an outline in `color`; in a dark theme (from `context`) the
// general border is #FAFAFA and, without a floating-label style in the theme,
// the label is 14 pixels in #DCDCDC.
RVInputDecoration RVRoundedBorderInputDecoration(const QColor& color, const QObject* context,
                                                 const QString& label);

}  // namespace pkg_widgets
