// Layout geometry: constraints, alignment, insets and box fitting.
// Points, origin at the lower-left corner, y upwards.
#pragma once

#include <limits>
#include <optional>
#include <string>

#include "tp_pdf/pdf_graphics.h"

namespace tp_pdf {

// Describes how much room a layout element may take and how a box is placed, padded or scaled
// within it. BoxConstraints gives a range for each axis, with infinity as the upper limit when
// there is none; Alignment and EdgeInsets then deal with position and margins, and applyBoxFit
// with scaling. All of them are small values with no shared state, so they can be copied and
// compared freely.
inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

enum class TextDirection { ltr, rtl };
std::string toString(TextDirection d);

struct BoxConstraints {
  double minWidth = 0;
  double maxWidth = kInfinity;
  double minHeight = 0;
  double maxHeight = kInfinity;

  BoxConstraints() = default;
  BoxConstraints(double minWidth, double maxWidth, double minHeight, double maxHeight);
  static BoxConstraints tightFor(double width, double height) {
    return BoxConstraints(width, width, height, height);
  }

  double constrainWidth(double width = kInfinity) const;
  double constrainHeight(double height = kInfinity) const;
  PdfPoint constrain(PdfPoint size) const;
  PdfRect constrainRect(double width = kInfinity, double height = kInfinity) const;
  // An absent argument differs from 0: nullopt means no width or height was given, while 0 is a
  // real size.
  BoxConstraints tighten(std::optional<double> width = std::nullopt,
                         std::optional<double> height = std::nullopt) const;
  // Drops the minimums and keeps the maximums: 50 to 200 becomes 0 to 200.
  BoxConstraints loosen() const { return BoxConstraints(0, maxWidth, 0, maxHeight); }
  PdfPoint smallest() const { return {constrainWidth(0), constrainHeight(0)}; }
  // Asks for an infinite size on both axes, so a caller must be ready for an infinite result where
  // the maximum is unbounded.
  PdfPoint biggest() const { return {constrainWidth(), constrainHeight()}; }
  // The comparison is >= rather than ==, so a range whose minimum exceeds its maximum also counts
  // as tight. The default range, 0 to infinity, does not.
  bool hasTightWidth() const { return minWidth >= maxWidth; }
  bool hasTightHeight() const { return minHeight >= maxHeight; }
  std::string toString() const;
  bool operator==(const BoxConstraints& o) const = default;
};

// x: -1 left, +1 right; y: -1 the lower edge, +1 the upper edge. The names
// of the constants take y = -1 as "top", as the layout layer always has.
struct Alignment {
  double x = 0;
  double y = 0;
  constexpr Alignment() = default;
  constexpr Alignment(double x, double y) : x(x), y(y) {}

  static constexpr Alignment topLeft() { return {-1, -1}; }
  static constexpr Alignment topCenter() { return {0, -1}; }
  static constexpr Alignment topRight() { return {1, -1}; }
  static constexpr Alignment centerLeft() { return {-1, 0}; }
  static constexpr Alignment center() { return {0, 0}; }
  static constexpr Alignment centerRight() { return {1, 0}; }
  static constexpr Alignment bottomLeft() { return {-1, 1}; }
  static constexpr Alignment bottomCenter() { return {0, 1}; }
  static constexpr Alignment bottomRight() { return {1, 1}; }

  PdfPoint alongSize(PdfPoint size) const;
  PdfRect inscribe(PdfPoint size, const PdfRect& rect) const;
  // Left-to-right is the only direction pages use; nothing is mirrored.
  Alignment resolve(TextDirection) const { return *this; }
  std::string toString() const;
  bool operator==(const Alignment& o) const = default;
};

class EdgeInsetsGeometry {
 public:
  virtual ~EdgeInsetsGeometry() = default;
};

class EdgeInsets : public EdgeInsetsGeometry {
 public:
  double left = 0, top = 0, right = 0, bottom = 0;
  EdgeInsets() = default;
  // The order is left, top, right, bottom, unlike the margin fields of PdfPageFormat, which start
  // with top and bottom.
  EdgeInsets(double left, double top, double right, double bottom)
      : left(left), top(top), right(right), bottom(bottom) {}
  static EdgeInsets all(double v) { return EdgeInsets(v, v, v, v); }
  double horizontal() const { return left + right; }
  double vertical() const { return top + bottom; }
  std::string toString() const;
  // Written out because a defaulted comparison would also compare the base class, which has no
  // operator==, and would therefore be deleted.
  bool operator==(const EdgeInsets& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

enum class BoxFit { fill, contain, cover, fitWidth, fitHeight, none, scaleDown };
std::string toString(BoxFit f);

// Carries two sizes and no positions, so placing them is a separate step; Alignment::inscribe
// takes a size and a rectangle for that.
struct FittedSizes {
  PdfPoint source;
  PdfPoint destination;
};

FittedSizes applyBoxFit(BoxFit fit, PdfPoint input, PdfPoint output);

}  // namespace tp_pdf
