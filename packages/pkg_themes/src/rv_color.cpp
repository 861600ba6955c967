/*
 * Converts, prints and blends the packed ARGB colour that the themes are made of. Shading and
 * contrast are left to ColorExtension, which works on QColor, so each of those functions converts
 * to QColor, calls it and converts back with the alpha channel included. Blending works on the
 * channels directly and accepts a missing colour on either side.
 */
#include "pkg_themes/rv_color.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "pkg_core_ui/color_extension.h"

namespace pkg_themes {
namespace {

QColor q(RVColor c) { return QColor(c.red(), c.green(), c.blue(), c.alpha()); }
RVColor back(const QColor& c) { return RVColor::argb(c.alpha(), c.red(), c.green(), c.blue()); }

// The fraction is cut off, not rounded: halfway from 10 to 15 gives 12. The clamp keeps a channel
// valid when t lies outside 0 to 1.
int lerpChannel(int a, int b, double t) {
  return std::clamp(static_cast<int>(a + (b - a) * t), 0, 255);
}

RVColor scaleAlpha(RVColor c, double factor) {
  return c.withAlpha(std::clamp(static_cast<int>(std::lround(c.alpha() * factor)), 0, 255));
}

}  // namespace

std::string RVColor::hex() const {
  char text[8];
  // The mask drops the alpha, so there are at most six digits, and they fit the buffer with the
  // closing zero.
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(argb_ & 0xFFFFFFu));
  return text;
}

std::string RVColor::hexWithAlpha() const {
  char text[10];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(argb_));
  return text;
}

// A missing side counts as the other colour at alpha 0, so the colour fades without shifting its
// hue: from nothing to alpha 200 at t 0.25 gives alpha 50.
std::optional<RVColor> RVColor::lerp(std::optional<RVColor> a, std::optional<RVColor> b, double t) {
  if (!a && !b) return std::nullopt;
  if (!a) return scaleAlpha(*b, t);
  if (!b) return scaleAlpha(*a, 1 - t);
  return argb(lerpChannel(a->alpha(), b->alpha(), t), lerpChannel(a->red(), b->red(), t),
              lerpChannel(a->green(), b->green(), t), lerpChannel(a->blue(), b->blue(), t));
}

RVColor darken(RVColor color, int amount) {
  return back(pkg_core_ui::ColorExtension::darken(q(color), amount));
}
RVColor lighten(RVColor color, int amount) {
  return back(pkg_core_ui::ColorExtension::lighten(q(color), amount));
}
RVColor monochrome(RVColor color) {
  return back(pkg_core_ui::ColorExtension::monochrome(q(color)));
}
RVColor mostContrastingBlackOrWhite(RVColor color) {
  return back(pkg_core_ui::ColorExtension::mostContrastingBlackOrWhite(q(color)));
}

void PrintTo(const RVColor& color, std::ostream* os) { *os << color.hexWithAlpha(); }

}  // namespace pkg_themes
