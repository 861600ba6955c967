/*
 * Parses rectangles, points and object references from text, and rotates rectangles by quarter
 * turns. A rectangle is read as two corners but held as an origin with width and height. Rectangle
 * parsing throws on too few or non-finite numbers, while point parsing gives a default point for
 * blank text. The reference helpers stand apart: toRefIds cuts text at each R and keeps the pieces
 * isRefId accepts.
 */
#include "rur_eridu/p_rect.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "pkg_core/number_text.h"
#include "pkg_core/string_extension.h"
#include "rur_eridu/ref_splitter.h"

namespace rur_eridu {

namespace {
// Cuts at every single blank, so doubled blanks give empty parts; the result holds at least one
// part, even for empty text.
std::vector<std::string> splitBlanks(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto p = text.find(' ', start);
    parts.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return parts;
}
}  // namespace

PRect PRect::fromString(std::string_view text) {
  const auto parts = splitBlanks(pkg_core::StringExtension::trimAll(text));
  if (parts.size() < 4) {
    throw std::out_of_range("a rectangle needs four numbers, got \"" + std::string(text) + "\"");
  }
  double v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = pkg_core::StringExtension::toDouble(parts[static_cast<std::size_t>(i)]);
    if (!std::isfinite(v[i])) {
      throw std::invalid_argument("a rectangle needs finite numbers, got \"" + std::string(text) +
                                  "\"");
    }
  }
  // From corners to size: "10 20 110 220" gives x 10, y 20, width 100, height 200.
  return PRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
}

PRect PRect::rotated(int degrees) const {
  switch (degrees) {
    case 0:
      return *this;
    case 90:
      // A point (x, y) goes to (-y, x), so the far y edge becomes the new origin's x: (10, 20)
      // sized 100 by 200 gives (-220, 10) sized 200 by 100.
      return PRect(-(y + height), x, height, width);
    case 180:
      return PRect(-(x + width), -(y + height), width, height);
    case 270:
      return PRect(y, -(x + width), height, width);
    default:
      throw std::invalid_argument("Invalid argument (degrees): " + std::to_string(degrees) +
                                  ": Only 0, 90, 180, and 270 are supported.");
  }
}

std::string PRect::toString() const {
  return "PRect(" + pkg_core::doubleToString(x) + ", " + pkg_core::doubleToString(y) + ", " +
         pkg_core::doubleToString(width) + ", " + pkg_core::doubleToString(height) + ")";
}

PPoint PPoint::fromString(std::string_view text) {
  std::string t(text);
  for (char& c : t) {
    if (c == ',') c = ' ';
  }
  const std::string all = pkg_core::StringExtension::trimAll(t);
  if (all.empty()) return {};
  const auto parts = splitBlanks(all);
  // A single word serves as both x and y; words between the first and last are ignored.
  return PPoint(pkg_core::StringExtension::toDouble(parts.front()),
                pkg_core::StringExtension::toDouble(parts.back()));
}

namespace RefSplitter {

bool isRefId(std::string_view text) {
  std::size_t parts = 1;
  for (char c : text) parts += c == ' ';
  return parts == 3 && text.ends_with(" R");
}

std::vector<std::string> toRefIds(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto p = text.find('R', start);
    const std::string_view piece =
        text.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start);
    if (!piece.empty()) {
      // The cut took the R away, so it is put back before the check: " 2 0 " becomes "2 0 R".
      std::string candidate(pkg_core::StringExtension::trim(std::string(piece) + "R"));
      if (isRefId(candidate)) out.push_back(std::move(candidate));
    }
    if (p == std::string_view::npos) break;
    start = p + 1;
  }
  return out;
}

}  // namespace RefSplitter

}  // namespace rur_eridu
