/*
 * Gives a rectangle's size, JSON, text and hash from its two corners. Sizes are absolute
 * differences, so the order of the corners does not matter to them. The text form joins the plain
 * coordinates with the size in millimetres, rounded to halves.
 */
#include "pkg_core/pdf_rect.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "pkg_core/double_extension.h"
#include "pkg_core/number_text.h"
#include "pkg_core/units.h"

namespace pkg_core {
namespace {

std::string millimetreText(double points) {
  // Doubling before rounding gives the nearest half: 209.9 mm becomes 419.8, then 420, then 210.
  const double halves = std::round(points / Units::kPointsPerMm * 2.0);
  const double mm = halves / 2.0;
  // Whole values print without a decimal part, which doubleToString would add as ".0".
  if (DoubleExtension::isInteger(mm)) {
    // Room for every digit of the largest double: a box may be any finite size.
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, "%.0f", mm);
    return std::string(buf, static_cast<std::size_t>(n));
  }
  return doubleToString(DoubleExtension::toPrecision(mm, 1));
}

}  // namespace

double PdfRect::width() const { return std::abs(urx - llx); }
double PdfRect::height() const { return std::abs(ury - lly); }

nlohmann::ordered_json PdfRect::toJson() const {
  nlohmann::ordered_json j;
  j["llx"] = llx;
  j["lly"] = lly;
  j["urx"] = urx;
  j["ury"] = ury;
  return j;
}

std::string PdfRect::toDimensionsInMm() const {
  return millimetreText(width()) + "x" + millimetreText(height());
}

std::string PdfRect::toString() const {
  std::string s = "PdfRect(llx=";
  appendDouble(s, llx);
  s += ", lly=";
  appendDouble(s, lly);
  s += ", urx=";
  appendDouble(s, urx);
  s += ", ury=";
  appendDouble(s, ury);
  s += ", size: ";
  s += toDimensionsInMm();
  s += ')';
  return s;
}

}  // namespace pkg_core

std::size_t std::hash<pkg_core::PdfRect>::operator()(const pkg_core::PdfRect& r) const noexcept {
  std::size_t h = 0;
  for (double v : {r.llx, r.lly, r.urx, r.ury}) {
    if (v == 0.0) v = 0.0;  // -0.0 equals 0.0, so it must hash alike
    // The multiplication comes before the xor, so the position of a value counts as well as the
    // value.
    h = h * 1000003u ^ std::hash<double>{}(v);
  }
  return h;
}
