// Content-stream operators and the small geometry and colour values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "tp_pdf/pdf_data_types.h"

namespace tp_pdf {

// Supplies the value types for colours, points, rectangles and page formats, and a writer that
// turns drawing calls into content-stream text. The values own no resources and are copied freely.
// PdfGraphics works on a page and a stream that it only points to, and keeps a current matrix with
// a stack of matrices beside them. Calls to saveContext and restoreContext have to be paired, as
// PDF requires of saved graphics states.
class PdfPage;
// Declared only, because pdf_image.h reaches this header through pdf_document.h and including it
// here would close a cycle.
class PdfImage;

// Text of a real the way the layout values print it: shortest round trip,
// ".0" on whole values, "Infinity", "NaN".
std::string doubleToText(double value);

struct PdfColor {
  double red = 0, green = 0, blue = 0, alpha = 1;
  PdfColor() = default;
  PdfColor(double red, double green, double blue, double alpha = 1.0)
      : red(red), green(green), blue(blue), alpha(alpha) {}
  static PdfColor black() { return PdfColor(0, 0, 0, 1); }
  std::uint32_t toInt() const;
  std::string toString() const;
  bool operator==(const PdfColor& o) const = default;
  // Four doubles are reduced to 32 bits, so unequal colours can share a hash; operator== compares
  // the full values and decides.
  std::size_t hash() const { return toInt(); }
};

struct PdfPoint {
  double x = 0, y = 0;
  PdfPoint() = default;
  PdfPoint(double x, double y) : x(x), y(y) {}
  PdfPoint translate(double dx, double dy) const { return {x + dx, y + dy}; }
  std::string toString() const;
  bool operator==(const PdfPoint& o) const = default;
};

struct PdfRect {
  double x = 0, y = 0, width = 0, height = 0;
  PdfRect() = default;
  PdfRect(double x, double y, double width, double height)
      : x(x), y(y), width(width), height(height) {}
  // Takes edges, not sizes: (10, 20, 110, 70) gives x 10, y 20, width 100, height 50. Swapped
  // edges are not reordered and give a negative size.
  static PdfRect fromLBRT(double left, double bottom, double right, double top) {
    return {left, bottom, right - left, top - bottom};
  }
  // The second point is a width and height, not the opposite corner.
  static PdfRect fromPoints(PdfPoint offset, PdfPoint size) {
    return {offset.x, offset.y, size.x, size.y};
  }
  PdfPoint leftBottom() const { return {x, y}; }
  std::string toString() const;
  bool operator==(const PdfRect& o) const = default;
};

struct PdfPageFormat {
  static constexpr double cm = 72.0 / 2.54;
  static constexpr double mm = 72.0 / 25.4;

  double width = 0, height = 0;
  double marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;

  PdfPageFormat() = default;
  PdfPageFormat(double width, double height, double marginAll = 0)
      : width(width),
        height(height),
        marginTop(marginAll),
        marginBottom(marginAll),
        marginLeft(marginAll),
        marginRight(marginAll) {}
  // Comes to about 595.28 by 841.89 points, with margins of about 56.69.
  static PdfPageFormat a4() { return PdfPageFormat(21.0 * cm, 29.7 * cm, 2.0 * cm); }
  PdfPageFormat copyWith(double width, double height) const;
  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const PdfPageFormat& o) const = default;
};

// The order follows the PDF text rendering modes, 0 for fill to 7 for clip, so it matters wherever
// a value is converted to a number.
enum class PdfTextRenderingMode {
  fill,
  stroke,
  fillAndStroke,
  invisible,
  fillAndClip,
  strokeAndClip,
  fillStrokeAndClip,
  clip
};
std::string toString(PdfTextRenderingMode m);

// Writes one page's content stream: one operator with its operands per call,
// all on one line, each operator followed by a blank. The 4x4 matrices are
// column-major (glm), so m[c][r] is row r, column c.
class PdfGraphics {
 public:
  PdfGraphics(PdfPage& page, PdfStream& buffer);

  void reset();
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void setStrokeColor(const PdfColor& color);
  void setLineWidth(double width);
  void strokePath();
  void clipPath();
  void drawRect(double x, double y, double w, double h);
  void drawBox(const PdfRect& box) { drawRect(box.x, box.y, box.width, box.height); }
  void saveContext();
  void restoreContext();
  void setTransform(const glm::dmat4& matrix);
  void drawImage(PdfImage& image, double x, double y, double w, double h);
  glm::dmat4 getTransform() const { return transform_; }
  std::size_t stackDepth() const { return stack_.size(); }

 private:
  void putNumbers(std::initializer_list<double> numbers);

  // Neither the page nor the stream is owned; both must outlive this writer.
  PdfPage* page_;
  PdfStream* buffer_;
  // The single 1.0 fills the diagonal, so drawing starts from the identity matrix.
  glm::dmat4 transform_{1.0};
  std::vector<glm::dmat4> stack_;
};

}  // namespace tp_pdf
