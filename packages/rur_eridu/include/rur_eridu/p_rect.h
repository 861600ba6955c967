#pragma once

#include <string>
#include <string_view>

namespace rur_eridu {

// Rectangle in PDF points: lower-left corner as written, signed width and height.
class PRect {
 public:
  PRect() = default;
  PRect(double x, double y, double width, double height)
      : x(x), y(y), width(width), height(height) {}

  // "x1 y1 x2 y2" (further numbers ignored). Throws std::out_of_range for fewer
  // than four parts and std::invalid_argument for a non-finite number.
  static PRect fromString(std::string_view text);
  // 0, 90, 180 or 270; anything else throws std::invalid_argument naming "degrees".
  PRect rotated(int degrees) const;
  bool isEmpty() const { return width * height == 0; }
  std::string toString() const;
  bool operator==(const PRect&) const = default;

  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

class PPoint {
 public:
  PPoint() = default;
  PPoint(double x, double y) : x(x), y(y) {}
  static PPoint from(const PPoint& p) { return p; }
  // Commas count as blanks; x is the first number, y the last.
  static PPoint fromString(std::string_view text);
  PPoint operator+(const PPoint& o) const { return {x + o.x, y + o.y}; }
  PPoint operator-(const PPoint& o) const { return {x - o.x, y - o.y}; }
  PPoint operator*(double f) const { return {x * f, y * f}; }
  bool operator==(const PPoint&) const = default;

  double x = 0;
  double y = 0;
};

}  // namespace rur_eridu
