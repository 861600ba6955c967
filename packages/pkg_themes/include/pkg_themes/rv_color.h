// A colour as the theme values keep it: 8-bit alpha, red, green, blue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pkg_themes {

class RVColor {
 public:
  constexpr RVColor() = default;
  // 0xAARRGGBB, like 0xFF005CB2.
  constexpr explicit RVColor(std::uint32_t argb) : argb_(argb) {}
  // An opaque colour from 0xRRGGBB.
  static constexpr RVColor rgb(std::uint32_t rgb) { return RVColor(0xFF000000u | rgb); }
  static constexpr RVColor argb(int a, int r, int g, int b) {
    return RVColor((std::uint32_t(a & 0xFF) << 24) | (std::uint32_t(r & 0xFF) << 16) |
                   (std::uint32_t(g & 0xFF) << 8) | std::uint32_t(b & 0xFF));
  }

  static constexpr RVColor white() { return rgb(0xFFFFFF); }
  static constexpr RVColor black() { return rgb(0x000000); }
  static constexpr RVColor transparent() { return RVColor(0); }

  constexpr std::uint32_t value() const { return argb_; }
  constexpr int alpha() const { return int(argb_ >> 24); }
  constexpr int red() const { return int((argb_ >> 16) & 0xFF); }
  constexpr int green() const { return int((argb_ >> 8) & 0xFF); }
  constexpr int blue() const { return int(argb_ & 0xFF); }
  constexpr RVColor withAlpha(int alpha) const {
    return RVColor((argb_ & 0x00FFFFFFu) | (std::uint32_t(alpha & 0xFF) << 24));
  }

  // Six upper-case hex digits without "#" ("005CB2"); the alpha is left out.
  std::string hex() const;
  // "AARRGGBB" upper case.
  std::string hexWithAlpha() const;

  friend constexpr bool operator==(RVColor, RVColor) = default;

  // Each channel a + (b - a) × t, truncated and clamped to 0..255. With one
  // side unset, the other side's colour with its alpha scaled by its weight;
  // both unset stay unset.
  static std::optional<RVColor> lerp(std::optional<RVColor> a, std::optional<RVColor> b, double t);

 private:
  std::uint32_t argb_ = 0;
};

// The colour arithmetic of the colour library, on theme colours.
RVColor darken(RVColor color, int amount);
RVColor lighten(RVColor color, int amount);
RVColor monochrome(RVColor color);
RVColor mostContrastingBlackOrWhite(RVColor color);

// For test failure messages.
void PrintTo(const RVColor& color, std::ostream* os);

}  // namespace pkg_themes
