/*
 * Derives new drawing states, maps points through a state's matrix, and prints states and operator
 * tokens as text. copyWith leaves its source untouched and builds a new state from it and a set of
 * optional changes. pdfMatrix fills the column-first layout that transformPoint reads, so the two
 * must change together.
 */
#include "rur_eridu/graphics_state.h"

#include "pkg_core/number_text.h"
#include "rur_eridu/graphics_token.h"

namespace rur_eridu {

GraphicsState GraphicsState::copyWith(const Changes& c) const {
  GraphicsState s;
  // A change that is present wins even when it holds false or zero; an absent one falls back to
  // this state's value.
  s.current = c.current.value_or(current);
  s.stroke = c.stroke.value_or(stroke);
  s.fill = c.fill.value_or(fill);
  s.currentTransformationMatrix =
      c.currentTransformationMatrix.value_or(currentTransformationMatrix);
  s.strokingColor = c.strokingColor.value_or(strokingColor);
  s.nonStrokingColor = c.nonStrokingColor.value_or(nonStrokingColor);
  s.lineWidth = c.lineWidth.value_or(lineWidth);
  s.lineCap = c.lineCap.value_or(lineCap);
  s.lineJoin = c.lineJoin.value_or(lineJoin);
  s.miterLimit = c.miterLimit.value_or(miterLimit);
  return s;
}

PPoint GraphicsState::transformPoint(const PPoint& p) const {
  const glm::dmat4& m = currentTransformationMatrix;
  // glm indexes by column, then row; z counts as 0, so column 2 is left out. With pdfMatrix(2, 0,
  // 0, 3, 10, 20), point (1, 1) gives x = 2 + 0 + 10 = 12 and y = 0 + 3 + 20 = 23, and w stays 1.
  double x = m[0][0] * p.x + m[1][0] * p.y + m[3][0];
  double y = m[0][1] * p.x + m[1][1] * p.y + m[3][1];
  const double w = m[0][3] * p.x + m[1][3] * p.y + m[3][3];
  if (w != 1) {
    x /= w;
    y /= w;
  }
  return {x, y};
}

glm::dmat4 pdfMatrix(double a, double b, double c, double d, double e, double f) {
  glm::dmat4 m(1.0);
  m[0][0] = a;
  m[0][1] = b;
  m[1][0] = c;
  m[1][1] = d;
  m[3][0] = e;
  m[3][1] = f;
  return m;
}

std::string GraphicsState::toString() const {
  using pkg_core::doubleToString;
  std::string matrix = "[";
  for (int i = 0; i < 16; ++i) {
    // Goes column by column, so a translation prints at indexes 12 and 13.
    matrix += (i ? ", " : "") + doubleToString(currentTransformationMatrix[i / 4][i % 4]);
  }
  matrix += "]";
  const auto nameOf = [](const ColorSpaceRef& c) { return c ? c->name : std::string("--"); };
  const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  return "GraphicsState(s: " + flag(stroke) + ", f: " + flag(fill) + ", cp: (" +
         doubleToString(current.x) + ", " + doubleToString(current.y) + "), m4: " + matrix +
         ", sc: " + nameOf(strokingColor) + ", nsc: " + nameOf(nonStrokingColor) +
         ", lw: " + doubleToString(lineWidth) + ", lc: " + pkg_pdflib_enums::toString(lineCap) +
         ", ac: " + doubleToString(alphaConstant) + ", as: " + flag(alphaSource) +
         ", nsac: " + doubleToString(nonStrokingAlphaConstant) + ")";
}

std::string GraphicsToken::toString() const {
  // These operators print without their operands: "Tj" becomes "<binary> Tj".
  if (operatorName.starts_with("T") || operatorName.starts_with("W")) {
    return "<binary> " + operatorName;
  }
  return operands.empty() ? operatorName : operands + " " + operatorName;
}

}  // namespace rur_eridu
