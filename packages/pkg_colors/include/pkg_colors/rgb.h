// RGB colour value and the colour texts it is read from.
//
// Channels are stored as given (a parsed value may lie outside 0..255) and read through
// red()/green()/blue(), which round halves away from zero and clamp to 0..255.
#pragma once

#include <string>
#include <string_view>

#include "pkg_colors/xyz.h"

namespace pkg_colors {

class RGB {
 public:
  constexpr RGB(double red, double green, double blue, int alpha = 255)
      : alpha_(alpha), red_(red), green_(green), blue_(blue) {}

  static const RGB transparent;  // alpha 0, channels 0
  static const RGB black;        // opaque black

  // From a colour name, a hex code, an "rgb(" text or "transparent". Throws std::out_of_range
  // for a hex code of three characters or fewer and for an "rgb(" text with two values.
  static RGB fromString(std::string_view text);
  // The colour a calibrated-RGB colour-space description gives to full intensity. Throws
  // std::out_of_range with fewer than three /Gamma or nine /Matrix values.
  static RGB fromPdfCalRgbString(std::string_view text);
  // sRGB (D65) of an XYZ colour; channels rounded and clamped, alpha kept.
  static RGB from(const XYZ& xyz);

  int alpha() const { return alpha_; }
  int red() const { return channel(red_); }
  int green() const { return channel(green_); }
  int blue() const { return channel(blue_); }
  double rawRed() const { return red_; }
  double rawGreen() const { return green_; }
  double rawBlue() const { return blue_; }

  // Grey value (0.299 R + 0.587 G + 0.114 B, truncated) in all three channels, alpha kept.
  RGB monochrome() const;
  // Opaque white for a grey value below 161, else opaque black.
  RGB mostContrastingBlackOrWhite() const;

  std::string toValues() const;  // "240, 248, 255"
  std::string toString() const;  // "RGB(240, 248, 255)"
  // By red, green, blue, then alpha: negative, zero or positive.
  int compareTo(const RGB& other) const;

 private:
  static int channel(double v);

  int alpha_;
  double red_;
  double green_;
  double blue_;
};

inline constexpr RGB RGB::transparent{0, 0, 0, 0};
inline constexpr RGB RGB::black{0, 0, 0, 255};

// Colour of a hex text; "null" gives opaque black. A text whose short form is not six characters
// long is logged (INFO, logger "Colors") and read as far as it goes; with three characters or
// fewer it throws std::out_of_range.
RGB HEX2RGB(std::string_view text);

// "transparent" for any letter case of it; else the upper-cased text after its first "#",
// cut to its last six characters.
std::string shortHex(std::string_view text);

}  // namespace pkg_colors
