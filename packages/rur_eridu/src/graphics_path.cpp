#include "rur_eridu/graphics_path.h"

#include "content_text.h"
#include "pkg_core/double_extension.h"
#include "pkg_core/number_text.h"

namespace rur_eridu {

namespace {
std::string coordinate(double v) {
  return pkg_core::doubleToString(pkg_core::DoubleExtension::toPrecision(v, 6));
}
}  // namespace

std::string SvgPathOperation::toString() const {
  std::string list = "[";
  for (std::size_t i = 0; i < points.size(); ++i) {
    list += (i ? ", (" : "(") + pkg_core::doubleToString(points[i].x) + ", " +
            pkg_core::doubleToString(points[i].y) + ")";
  }
  return command + " " + list + "] ";
}

void SvgPathGenerator::opMoveTo(const PPoint& p) {
  onlyMove = operations.empty();
  operations.emplace_back("M", std::vector<PPoint>{p});
}

void SvgPathGenerator::opLineTo(const PPoint& p) {
  onlyMove = false;
  operations.emplace_back("L", std::vector<PPoint>{p});
}

void SvgPathGenerator::opCurveTo(const PPoint& p1, const PPoint& p2, const PPoint& p3) {
  onlyMove = false;
  operations.emplace_back("C", std::vector<PPoint>{p1, p2, p3});
}

void SvgPathGenerator::opClose() {
  if (operations.empty() || onlyMove) return;
  operations.emplace_back("Z", std::vector<PPoint>{});
}

std::string SvgPathGenerator::toSvgString() const {
  std::string out;
  for (const auto& op : operations) {
    out += " " + op.command;
    for (std::size_t i = 0; i < op.points.size(); ++i) {
      out += (i % 2 == 1) ? ", " : " ";
      out += coordinate(op.points[i].x * scale) + " " + coordinate(op.points[i].y * scale);
    }
  }
  return std::string(content_text::trim(out));
}

bool SvgPathGenerator::isContainedIn(const PRect& rect) const {
  for (const auto& op : operations) {
    for (const PPoint& p : op.points) {
      // Comparisons with a NaN are false, so such a point counts as outside.
      if (rect.x <= p.x && p.x <= rect.x + rect.width && rect.y <= p.y &&
          p.y <= rect.y + rect.height) {
        return true;
      }
    }
  }
  return false;
}

std::string GraphicsPath::toString() const {
  const auto nameOf = [](const ColorSpaceRef& c) { return c ? c->name : std::string("null"); };
  const std::string svg = toSvgString();
  return nameOf(strokeColorSpace) + ", " + nameOf(fillColorSpace) + ", " +
         (svg.empty() ? std::string("<empty>") : svg);
}

}  // namespace rur_eridu
