/*
 * Turns drawing calls into PDF content operators in a page's stream, and formats colours, points,
 * rectangles and page formats as text. Operands go through putNumbers() and the operator follows
 * with a trailing space, so calls can be chained without separators. The graphics object mirrors
 * the transform the operators build up: saveContext() pushes it, setTransform() multiplies into it
 * and restoreContext() pops it. strokePath() and drawImage() also mark the page as drawn on,
 * without which its streams are left out of the save.
 */
#include "tp_pdf/pdf_graphics.h"

#include <charconv>
#include <cmath>

#include "tp_pdf/pdf_document.h"
#include "tp_pdf/pdf_image.h"

namespace tp_pdf {

// Gives the shortest digits that read back as the same value, with at least one decimal. So 3
// becomes 3.0, 1e21 becomes 1.0e+21, and 1e-7, which to_chars writes as 1e-07, becomes 1.0e-7.
std::string doubleToText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  double a = std::fabs(value);
  // These limits also keep fixed text within buf: at most 21 integer digits at the top, and about
  // 17 significant digits behind five zeros at the bottom.
  bool fixed = a == 0 || (a >= 1e-6 && a < 1e21);
  auto res = std::to_chars(buf, buf + sizeof buf, value,
                           fixed ? std::chars_format::fixed : std::chars_format::scientific);
  std::string text(buf, res.ptr);
  if (fixed && text.find('.') == std::string::npos) text += ".0";
  if (!fixed) {
    // 1e+21 style: drop the "+" and leading zeros of the exponent.
    auto e = text.find('e');
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    if (mantissa.find('.') == std::string::npos) mantissa += ".0";
    bool negative = exponent[0] == '-';
    if (exponent[0] == '+' || exponent[0] == '-') exponent.erase(0, 1);
    while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
    text = mantissa + "e" + (negative ? "-" : "+") + exponent;
  }
  return text;
}

// Packs the channels as ARGB, so opaque red is 0xFFFF0000. A channel of 0.5 gives 127.5, which
// rounds to 128. Channels belong in 0 to 1: just the low eight bits are kept, so 1.01 gives 258
// and wraps to 2.
std::uint32_t PdfColor::toInt() const {
  auto channel = [](double v) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::round(v * 255)) & 0xFF);
  };
  return channel(alpha) << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
}

std::string PdfColor::toString() const {
  return "PdfColor(" + doubleToText(red) + ", " + doubleToText(green) + ", " + doubleToText(blue) +
         ", " + doubleToText(alpha) + ")";
}

std::string PdfPoint::toString() const {
  return "PdfPoint(" + doubleToText(x) + ", " + doubleToText(y) + ")";
}

std::string PdfRect::toString() const {
  return "PdfRect(" + doubleToText(x) + ", " + doubleToText(y) + ", " + doubleToText(width) + ", " +
         doubleToText(height) + ")";
}

PdfPageFormat PdfPageFormat::copyWith(double newWidth, double newHeight) const {
  PdfPageFormat f = *this;
  f.width = newWidth;
  f.height = newHeight;
  return f;
}

std::string PdfPageFormat::toString() const {
  return "PdfPageFormat " + doubleToText(width) + "x" + doubleToText(height) +
         " margins:" + doubleToText(marginLeft) + ", " + doubleToText(marginTop) + ", " +
         doubleToText(marginRight) + ", " + doubleToText(marginBottom);
}

// Hashes the text form, so formats that print alike hash alike.
std::size_t PdfPageFormat::hash() const { return std::hash<std::string>()(toString()); }

std::string toString(PdfTextRenderingMode m) {
  static const char* kNames[] = {"fill",        "stroke",        "fillAndStroke",     "invisible",
                                 "fillAndClip", "strokeAndClip", "fillStrokeAndClip", "clip"};
  return std::string("PdfTextRenderingMode.") + kNames[static_cast<int>(m)];
}

// ---- PdfGraphics ----

PdfGraphics::PdfGraphics(PdfPage& page, PdfStream& buffer) : page_(&page), buffer_(&buffer) {}

void PdfGraphics::putNumbers(std::initializer_list<double> numbers) {
  // Check every operand first so a bad one leaves no half-written operator.
  for (double n : numbers) {
    if (!std::isfinite(n)) formatPdfNumber(n);
  }
  bool first = true;
  for (double n : numbers) {
    if (!first) buffer_->putByte(' ');
    putPdfNumber(*buffer_, n);
    first = false;
  }
}

// Text rendering mode 0 is plain filling, the state a PDF page starts in.
void PdfGraphics::reset() { buffer_->putString("0 Tr "); }

void PdfGraphics::moveTo(double x, double y) {
  putNumbers({x, y});
  buffer_->putString(" m ");
}

void PdfGraphics::lineTo(double x, double y) {
  putNumbers({x, y});
  buffer_->putString(" l ");
}

void PdfGraphics::setStrokeColor(const PdfColor& color) {
  putNumbers({color.red, color.green, color.blue});
  buffer_->putString(" RG ");
}

void PdfGraphics::setLineWidth(double width) {
  putNumbers({width});
  buffer_->putString(" w ");
}

void PdfGraphics::strokePath() {
  buffer_->putString("S ");
  page_->drawnOn = true;
}

// W takes the current path as clip and n ends the path without painting it. The clip lasts until
// the enclosing context is restored, and the page does not count as drawn on.
void PdfGraphics::clipPath() { buffer_->putString("W n "); }

void PdfGraphics::drawRect(double x, double y, double w, double h) {
  putNumbers({x, y, w, h});
  buffer_->putString(" re ");
}

void PdfGraphics::saveContext() {
  buffer_->putString("q ");
  stack_.push_back(transform_);
}

// A call without a matching saveContext() is ignored, because an extra Q would unbalance the
// content stream.
void PdfGraphics::restoreContext() {
  if (stack_.empty()) return;
  buffer_->putString("Q ");
  transform_ = stack_.back();
  stack_.pop_back();
}

void PdfGraphics::setTransform(const glm::dmat4& m) {
  // glm stores columns first, so m[3] holds the translation: a move by 10, 20 gives 1, 0, 0, 1,
  // 10, 20. The z and perspective parts are not written. Should an operand be rejected, transform_
  // is still unchanged and matches the stream.
  putNumbers({m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]});
  buffer_->putString(" cm ");
  transform_ = transform_ * m;
}

void PdfGraphics::drawImage(PdfImage& image, double x, double y, double w, double h) {
  page_->addXObject(image);
  // An image fills the unit square, so the matrix stretches it to the box. The q and Q pair is
  // written directly, and transform_ needs no update because the change ends within this call.
  buffer_->putString("q ");
  switch (image.orientation()) {
    case PdfImageOrientation::topLeft:
      putNumbers({w, 0, 0, h, x, y});
      break;
    case PdfImageOrientation::topRight:
      // Mirrored cases flip an axis and shift the origin to compensate: the left edge at 0 lands
      // on x + w and the right edge at 1 on x.
      putNumbers({-w, 0, 0, h, x + w, y});
      break;
    case PdfImageOrientation::bottomRight:
      putNumbers({-w, 0, 0, -h, x + w, y + h});
      break;
    case PdfImageOrientation::bottomLeft:
      putNumbers({w, 0, 0, -h, x, y + h});
      break;
    case PdfImageOrientation::leftTop:
      // From here on the axes are swapped, so the image's horizontal direction runs along the
      // height. Here the corner 0, 0 goes to x + w, y + h and the corner 1, 0 to x + w, y.
      putNumbers({0, -h, -w, 0, x + w, y + h});
      break;
    case PdfImageOrientation::rightTop:
      putNumbers({0, -h, w, 0, x, y + h});
      break;
    case PdfImageOrientation::rightBottom:
      putNumbers({0, h, w, 0, x, y});
      break;
    case PdfImageOrientation::leftBottom:
      putNumbers({0, h, -w, 0, x + w, y});
      break;
  }
  buffer_->putString(" cm " + image.name() + " Do Q ");
  page_->drawnOn = true;
}

}  // namespace tp_pdf
