/*
 * Stores a path compactly and writes it out as SVG path text. Each operation appends one letter to
 * a command string and its points to a list of blocks, so nothing but the letter tells how many
 * points belong to it. Readers walk the letters with a running point index and must advance it by
 * that same number.
 */
#include "rur_eridu/graphics_path.h"

#include <algorithm>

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

namespace {
// Must match what the op methods add: a curve three points, a close none, a move or line one. A
// mismatch would shift the points of all later commands.
std::size_t pointsOf(char command) { return command == 'C' ? 3 : command == 'Z' ? 0 : 1; }
}  // namespace

std::size_t SvgPathGenerator::heldBytes() const {
  // Every block but the last is full, and holds no more than it is filled with.
  std::size_t bytes = commands_.capacity() + blocks_.capacity() * sizeof(std::vector<PPoint>);
  if (blocks_.empty()) return bytes;
  return bytes + ((blocks_.size() - 1) * kBlockPoints + blocks_.back().capacity()) * sizeof(PPoint);
}

std::size_t SvgPathGenerator::pointCount() const {
  return blocks_.empty() ? 0 : (blocks_.size() - 1) * kBlockPoints + blocks_.back().size();
}

// The first block grows from 4 to 8 to 16 points and so on, up to kBlockPoints. Full blocks are
// not copied again, as new points go into a new block. The growth step also serves a last block
// that shrink() has cut to size.
void SvgPathGenerator::addPoint(const PPoint& p) {
  if (blocks_.empty() || blocks_.back().size() == kBlockPoints) {
    blocks_.emplace_back();
    // Later blocks are filled whole; the first grows as short paths need.
    if (blocks_.size() > 1) blocks_.back().reserve(kBlockPoints);
  }
  std::vector<PPoint>& block = blocks_.back();
  if (block.size() == block.capacity()) {
    block.reserve(std::min(kBlockPoints, std::max<std::size_t>(4, 2 * block.capacity())));
  }
  block.push_back(p);
}

// True just when the path's first command is this move; a second move clears it again.
void SvgPathGenerator::opMoveTo(const PPoint& p) {
  onlyMove = commands_.empty();
  commands_ += 'M';
  addPoint(p);
}

void SvgPathGenerator::opLineTo(const PPoint& p) {
  onlyMove = false;
  commands_ += 'L';
  addPoint(p);
}

void SvgPathGenerator::opCurveTo(const PPoint& p1, const PPoint& p2, const PPoint& p3) {
  onlyMove = false;
  commands_ += 'C';
  addPoint(p1);
  addPoint(p2);
  addPoint(p3);
}

// A close on an empty path or after a lone move is dropped.
void SvgPathGenerator::opClose() {
  if (commands_.empty() || onlyMove) return;
  commands_ += 'Z';
}

void SvgPathGenerator::shrink() {
  commands_.shrink_to_fit();
  blocks_.shrink_to_fit();
  if (!blocks_.empty()) blocks_.back().shrink_to_fit();
}

// For the commands MLCZ the index runs 0, 1, 2, 5: the curve takes points 2 to 4 and the close
// takes none.
std::vector<SvgPathOperation> SvgPathGenerator::operations() const {
  std::vector<SvgPathOperation> out;
  out.reserve(commands_.size());
  std::size_t at = 0;
  for (const char command : commands_) {
    const std::size_t n = pointsOf(command);
    std::vector<PPoint> points;
    for (std::size_t i = 0; i < n; ++i) points.push_back(point(at + i));
    out.emplace_back(std::string(1, command), std::move(points));
    at += n;
  }
  return out;
}

std::string SvgPathGenerator::toSvgString() const {
  std::string out;
  std::size_t at = 0;
  for (const char command : commands_) {
    out += ' ';
    out += command;
    const std::size_t n = pointsOf(command);
    for (std::size_t i = 0; i < n; ++i) {
      const PPoint& p = point(at + i);
      // Puts a comma before the second point of a curve alone, giving "C x1 y1, x2 y2 x3 y3".
      out += (i % 2 == 1) ? ", " : " ";
      out += coordinate(p.x * scale) + " " + coordinate(p.y * scale);
    }
    at += n;
  }
  return std::string(content_text::trim(out));
}

// One point inside is enough, with the edges included: in a 10 by 10 rectangle at the origin, (10,
// 10) counts. Curve control points are tested like end points. An empty path gives false, as does
// a line that crosses the rectangle with both ends outside.
bool SvgPathGenerator::isContainedIn(const PRect& rect) const {
  for (std::size_t i = 0, n = pointCount(); i < n; ++i) {
    const PPoint& p = point(i);
    // Comparisons with a NaN are false, so such a point counts as outside.
    if (rect.x <= p.x && p.x <= rect.x + rect.width && rect.y <= p.y &&
        p.y <= rect.y + rect.height) {
      return true;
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
