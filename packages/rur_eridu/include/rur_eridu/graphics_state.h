#pragma once

#include <glm/mat4x4.hpp>
#include <memory>
#include <optional>
#include <string>

#include "pkg_pdflib_enums/line_cap.h"
#include "pkg_pdflib_enums/line_join.h"
#include "rur_eridu/p_rect.h"
#include "rur_eridu/x_color_space.h"

namespace rur_eridu {

using ColorSpaceRef = std::shared_ptr<const XColorSpace>;

// What the content interpreter keeps per q level. Immutable: changes make a
// copy through copyWith.
class GraphicsState {
 public:
  struct Changes {
    std::optional<PPoint> current;
    std::optional<bool> stroke;
    std::optional<bool> fill;
    std::optional<glm::dmat4> currentTransformationMatrix;
    std::optional<ColorSpaceRef> strokingColor;
    std::optional<ColorSpaceRef> nonStrokingColor;
    std::optional<double> lineWidth;
    std::optional<pkg_pdflib_enums::LineCap> lineCap;
    std::optional<pkg_pdflib_enums::LineJoin> lineJoin;
    std::optional<double> miterLimit;
  };

  GraphicsState() = default;
  // The alpha fields are not copied: they are always 1, 1 and false.
  GraphicsState copyWith(const Changes& changes) const;
  // The point mapped by the current transformation matrix.
  PPoint transformPoint(const PPoint& point) const;
  std::string toString() const;

  PPoint current;
  bool stroke = false;
  bool fill = false;
  // Column-major; [a b c d e f] sits in elements 0, 1, 4, 5, 12 and 13.
  glm::dmat4 currentTransformationMatrix{1.0};
  ColorSpaceRef strokingColor;
  ColorSpaceRef nonStrokingColor;
  double lineWidth = 1;
  pkg_pdflib_enums::LineCap lineCap = pkg_pdflib_enums::LineCap::butt;
  pkg_pdflib_enums::LineJoin lineJoin = pkg_pdflib_enums::LineJoin::miter;
  double miterLimit = 10;
  double alphaConstant = 1;
  double nonStrokingAlphaConstant = 1;
  bool alphaSource = false;
};

// A PDF matrix [a b c d e f] as a 4 by 4 matrix.
glm::dmat4 pdfMatrix(double a, double b, double c, double d, double e, double f);

}  // namespace rur_eridu
