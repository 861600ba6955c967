#pragma once

#include <string>
#include <vector>

#include "rur_eridu/graphics_state.h"
#include "rur_eridu/p_rect.h"

namespace rur_eridu {

// "M", "L", "C" or "Z" with its points (one, one, three, none) in the page frame.
class SvgPathOperation {
 public:
  SvgPathOperation(std::string command, std::vector<PPoint> points)
      : command(std::move(command)), points(std::move(points)) {}
  std::string toString() const;

  std::string command;
  std::vector<PPoint> points;
};

// A path of SVG-style operations; `scale` applies only to its text form.
// The operations are kept as their letters and their points in two compact
// lists: a long document keeps millions.
class SvgPathGenerator {
 public:
  explicit SvgPathGenerator(double scale = 1) : scale(scale) {}
  void opMoveTo(const PPoint& p);
  void opLineTo(const PPoint& p);
  void opCurveTo(const PPoint& p1, const PPoint& p2, const PPoint& p3);
  void opClose();
  bool isEmpty() const { return commands_.empty(); }
  // The operations in order, made on demand.
  std::vector<SvgPathOperation> operations() const;
  std::size_t operationCount() const { return commands_.size(); }
  // Memory the operations hold beside the path itself.
  std::size_t heldBytes() const;
  // Gives back the room the operations do not use.
  void shrink();
  // "M 10.0 20.0 L 30.0 40.0 C 1.0 2.0, 3.0 4.0 5.0 6.0 Z"
  std::string toSvgString() const;
  // True unless every point lies outside rect (a path without points is not contained).
  bool isContainedIn(const PRect& rect) const;
  double scale;
  bool onlyMove = false;

 private:
  // Points are held in blocks of at most kBlockPoints, so a long path grows
  // by one block at a time: what it holds stays what it is charged, with no
  // copy of the whole at twice its size on the way.
  static constexpr std::size_t kBlockPoints = std::size_t{1} << 16;
  void addPoint(const PPoint& p);
  const PPoint& point(std::size_t i) const { return blocks_[i / kBlockPoints][i % kBlockPoints]; }
  std::size_t pointCount() const;

  std::string commands_;                     // "M", "L", "C" or "Z", one letter an operation
  std::vector<std::vector<PPoint>> blocks_;  // one, one, three or none for each
};

// A painted path with the colours it was drawn in.
class GraphicsPath : public SvgPathGenerator {
 public:
  GraphicsPath(ColorSpaceRef stroke, ColorSpaceRef fill, double scale)
      : SvgPathGenerator(scale),
        strokeColorSpace(std::move(stroke)),
        fillColorSpace(std::move(fill)) {}
  // "strokeName, fillName, M ..." ("null" for a missing colour space).
  std::string toString() const;

  ColorSpaceRef strokeColorSpace;
  ColorSpaceRef fillColorSpace;
};

}  // namespace rur_eridu
