/*
 * Holds the arithmetic of layout: limiting sizes to constraints, placing a size within a
 * rectangle, and scaling content to a target. Constraint methods share one clamping helper, so
 * they agree on NaN and on reversed limits. Box fitting yields a pair of sizes, the part of the
 * input to show and the area it covers, and alignment then decides where each of them lies. The
 * text conversions at the side give enum-like names where a value has one.
 */
#include "tp_pdf/widgets/geometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tp_pdf {

std::string toString(TextDirection d) {
  return d == TextDirection::ltr ? "TextDirection.ltr" : "TextDirection.rtl";
}

std::string toString(BoxFit f) {
  static const char* kNames[] = {"fill",      "contain", "cover",    "fitWidth",
                                 "fitHeight", "none",    "scaleDown"};
  // Indexed by the enumerator's value; a new BoxFit needs its name at the same position.
  return std::string("BoxFit.") + kNames[static_cast<int>(f)];
}

BoxConstraints::BoxConstraints(double minWidth, double maxWidth, double minHeight, double maxHeight)
    : minWidth(minWidth), maxWidth(maxWidth), minHeight(minHeight), maxHeight(maxHeight) {}

namespace {
// NaN stays NaN, as every comparison with it is false.
double clampTo(double v, double lo, double hi) {
  // Reversed limits are rejected before the value is looked at, so even a value between them
  // throws.
  if (lo > hi) throw std::logic_error("Constraints with a minimum above the maximum");
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}
}  // namespace

double BoxConstraints::constrainWidth(double width) const {
  return clampTo(width, minWidth, maxWidth);
}

double BoxConstraints::constrainHeight(double height) const {
  return clampTo(height, minHeight, maxHeight);
}

PdfPoint BoxConstraints::constrain(PdfPoint size) const {
  return {constrainWidth(size.x), constrainHeight(size.y)};
}

PdfRect BoxConstraints::constrainRect(double width, double height) const {
  return {0, 0, constrainWidth(width), constrainHeight(height)};
}

// Fixes the given sides to one value, first pulled into the present range: asking for width 500
// within 0 to 300 gives 300 to 300. A side passed as nullopt keeps its range.
BoxConstraints BoxConstraints::tighten(std::optional<double> width,
                                       std::optional<double> height) const {
  BoxConstraints c = *this;
  if (width) {
    double w = clampTo(*width, minWidth, maxWidth);
    c.minWidth = c.maxWidth = w;
  }
  if (height) {
    double h = clampTo(*height, minHeight, maxHeight);
    c.minHeight = c.maxHeight = h;
  }
  return c;
}

std::string BoxConstraints::toString() const {
  return "BoxConstraint <" + doubleToText(minWidth) + ", " + doubleToText(maxWidth) + "> <" +
         doubleToText(minHeight) + ", " + doubleToText(maxHeight) + ">";
}

// Maps -1 to 0, 0 to the middle and 1 to the full side: for a side of 10, x = 1 gives 5 + 5 = 10.
PdfPoint Alignment::alongSize(PdfPoint size) const {
  return {size.x / 2 + x * size.x / 2, size.y / 2 + y * size.y / 2};
}

// Centres the size first, then shifts it by the alignment's share of the free half. For 10 x 10 in
// 30 x 50 at (-1, 1), dx = 10 and dy = 20, so the result starts at (0, 40). A size larger than the
// rectangle makes dx or dy negative and sticks out.
PdfRect Alignment::inscribe(PdfPoint size, const PdfRect& rect) const {
  double dx = (rect.width - size.x) / 2;
  double dy = (rect.height - size.y) / 2;
  return {rect.x + dx + x * dx, rect.y + dy + y * dy, size.x, size.y};
}

std::string Alignment::toString() const {
  struct Named {
    double x, y;
    const char* name;
  };
  static const Named kNamed[] = {
      {-1, -1, "topLeft"},   {0, -1, "topCenter"},   {1, -1, "topRight"},
      {-1, 0, "centerLeft"}, {0, 0, "center"},       {1, 0, "centerRight"},
      {-1, 1, "bottomLeft"}, {0, 1, "bottomCenter"}, {1, 1, "bottomRight"}};
  for (auto& n : kNamed) {
    // The comparison is exact, so a value merely close to a named one is printed as numbers.
    if (n.x == x && n.y == y) return std::string("Alignment.") + n.name;
  }
  return "Alignment(" + formatFixed(x, 1) + ", " + formatFixed(y, 1) + ")";
}

std::string EdgeInsets::toString() const {
  if (left == top && top == right && right == bottom) {
    return "EdgeInsets.all(" + formatFixed(left, 1) + ")";
  }
  return "EdgeInsets(" + formatFixed(left, 1) + ", " + formatFixed(top, 1) + ", " +
         formatFixed(right, 1) + ", " + formatFixed(bottom, 1) + ")";
}

FittedSizes applyBoxFit(BoxFit fit, PdfPoint input, PdfPoint output) {
  // Keeps zero sides out of the divisions below. NaN passes this test, as its comparisons are
  // false.
  if (input.y <= 0 || input.x <= 0 || output.y <= 0 || output.x <= 0) {
    return {PdfPoint(0, 0), PdfPoint(0, 0)};
  }
  PdfPoint source;
  PdfPoint destination;
  const double r = input.x / input.y;
  // Like every comparison with NaN, std::min with a NaN operand must give
  // NaN here, so it is written out.
  auto minimum = [](double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::nan("");
    return a < b ? a : b;
  };
  switch (fit) {
    case BoxFit::fill:
      source = input;
      destination = output;
      break;
    // Shows the whole input, limited by the tighter side: 200 x 100 into 100 x 100 has ratio 2
    // against 1, so the destination is 100 x 50.
    case BoxFit::contain:
      source = input;
      if (r < output.x / output.y) {
        destination = {output.y * input.x / input.y, output.y};
      } else {
        destination = {output.x, output.x * input.y / input.x};
      }
      break;
    // Fills the whole output and crops the input instead: from 200 x 100 into 100 x 100 only a 100
    // x 100 part is used.
    case BoxFit::cover:
      if (r < output.x / output.y) {
        source = {input.x, output.y * input.x / output.x};
      } else {
        source = {output.x * input.y / output.y, input.y};
      }
      destination = output;
      break;
    // The source takes the output's proportions at full input width and may be taller than the
    // input: 100 x 50 into 200 x 300 gives a source of 100 x 150.
    case BoxFit::fitWidth:
      source = {input.x, output.y * input.x / output.x};
      destination = {output.x, source.y * output.x / input.x};
      break;
    case BoxFit::fitHeight:
      source = {output.x * input.y / output.y, input.y};
      destination = {source.x * output.y / input.y, output.y};
      break;
    case BoxFit::none:
      source = {minimum(input.x, output.x), minimum(input.y, output.y)};
      destination = source;
      break;
    case BoxFit::scaleDown:
      source = input;
      destination = input;
      // The height is limited first, and the width test then looks at the already reduced
      // destination. 400 x 200 into 100 x 300 passes the first test and becomes 100 x 50 in the
      // second.
      if (input.y > output.y) destination = {output.y * r, output.y};
      if (output.x < destination.x) destination = {output.x, output.x / r};
      break;
  }
  return {source, destination};
}

}  // namespace tp_pdf
