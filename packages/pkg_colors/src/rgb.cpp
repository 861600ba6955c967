/*
 * Reads colours from text and derives other colours and texts from them. A text holding commas is
 * split into channel values; a single word is tried as a table name first and then as hex digits.
 * Calibrated-RGB descriptions go through XYZ and the sRGB transfer function instead. Parsed
 * channels keep their raw values, and printing, comparing and grey conversion see them only after
 * channel has rounded and clamped them.
 */
#include "pkg_colors/rgb.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "pkg_colors/color_table.h"
#include "pkg_core/logging.h"
#include "pkg_core/string_extension.h"
#include "pkg_core/utf16.h"

namespace pkg_colors {
namespace {

namespace SE = pkg_core::StringExtension;

const pkg_core::Logger& logger() {
  static const pkg_core::Logger log("Colors");
  return log;
}

// Only ASCII letters change, so the bytes of multi-byte UTF-8 characters pass through untouched.
std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  return out;
}

std::string asciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return out;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Running i up to s.size() inclusive emits the last part too. Empty parts are kept, so an empty
  // text gives one part and "1,,2" gives three. The parts point into s, which must outlive them.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Whitespace around, one optional sign, then digits of the radix; no value otherwise or on
// overflow.
std::optional<long long> parseInteger(std::string_view text, int radix) {
  std::string_view s = SE::trim(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  long long value = 0;
  for (char c : s) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (radix == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (radix == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // Tested before multiplying, so value never overflows. In radix 10, 9223372036854775807 is
    // accepted and a last digit of 8 is refused.
    if (digit >= radix || value > (std::numeric_limits<long long>::max() - digit) / radix)
      return std::nullopt;
    value = value * radix + digit;
  }
  return negative ? -value : value;
}

// 255 × 0.01 in double precision, one step above the double nearest 2.55.
constexpr double kPercent = 255 * 0.01;

double rgbPart(std::string_view part) {
  // Text after the last percent sign is ignored. "50%" becomes 127.5, rounded to 128; an
  // unreadable number counts as 0.
  const std::size_t percent = part.rfind('%');
  if (percent != std::string_view::npos) {
    const double v = SE::tryParseDouble(part.substr(0, percent)).value_or(0.0);
    return std::round(v * kPercent);
  }
  return static_cast<double>(parseInteger(part, 10).value_or(0));
}

std::vector<double> calValues(std::string_view text, std::string_view key) {
  // The values run from the key to the next comma, so inside the list only spaces can separate
  // them.
  const std::string values = SE::trimAll(SE::beforeFirst(SE::afterFirst(text, key), ","));
  std::vector<double> out;
  for (std::string_view part : split(values, ' ')) out.push_back(SE::toDouble(part));
  return out;
}

// sRGB transfer function (IEC 61966-2-1).
double encode(double linear) {
  // Negative inputs, which colours outside sRGB produce, take the linear branch, so pow never gets
  // a negative base and returns no NaN for them.
  return linear > 0.0031308 ? 1.055 * std::pow(linear, 1 / 2.4) - 0.055 : 12.92 * linear;
}

}  // namespace

int RGB::channel(double v) {
  // Converting NaN to int is undefined, so it is caught first; clamping before the cast does the
  // same for huge values.
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(std::round(v), 0.0, 255.0));
}

RGB RGB::fromString(std::string_view input) {
  if (asciiLower(input) == "transparent") return transparent;
  std::string_view text = input.empty() ? std::string_view("rgb(0,0,0)") : input;
  // Whatever precedes the bracket is dropped unchecked, so "rgb(1,2,3)" and "1,2,3" read alike.
  if (text.find('(') != std::string_view::npos) text = SE::afterFirst(text, "(");
  if (text.find(')') != std::string_view::npos) text = SE::beforeFirst(text, ")");
  const std::vector<std::string_view> parts = split(text, ',');
  if (parts.size() == 1) {
    std::string_view name = parts[0];
    if (name.starts_with('#')) name.remove_prefix(1);
    // Names win over hex digits. "AliceBlue" yields F0F8FF and so RGB(240, 248, 255); a word in no
    // table is itself read as hex.
    const std::string hex = name2hex(name);
    return HEX2RGB(hex.empty() ? name : std::string_view(hex));
  }
  if (parts.size() < 3) throw std::out_of_range("RGB.fromString: no blue value in the text");
  // Values after the third are ignored, and alpha stays 255.
  return RGB(rgbPart(parts[0]), rgbPart(parts[1]), rgbPart(parts[2]));
}

RGB RGB::fromPdfCalRgbString(std::string_view text) {
  const std::vector<double> gamma = calValues(text, "/Gamma:");
  const std::vector<double> m = calValues(text, "/Matrix:");
  if (gamma.size() < 3) throw std::out_of_range("CalRGB: fewer than three /Gamma values");
  if (m.size() < 9) throw std::out_of_range("CalRGB: fewer than nine /Matrix values");
  // Full intensity: A = B = C = 1, so every gamma gives 1.
  const double a = std::pow(1.0, gamma[0]), b = std::pow(1.0, gamma[1]),
               c = std::pow(1.0, gamma[2]);
  // The matrix holds three XYZ triples, one for each of A, B and C, so X adds up elements 0, 3 and
  // 6.
  const double x = m[0] * a + m[3] * b + m[6] * c;
  const double y = m[1] * a + m[4] * b + m[7] * c;
  const double z = m[2] * a + m[5] * b + m[8] * c;
  // The matrix is on the 0..1 scale of PDF, the conversion puts white at Y = 100.
  return from(XYZ{x * 100, y * 100, z * 100, 255});
}

RGB RGB::from(const XYZ& xyz) {
  const double x = xyz.x / 100, y = xyz.y / 100, z = xyz.z / 100;
  // D65 white, about (95.05, 100, 108.9), gives three linear values close to 1 and therefore 255
  // in each channel.
  const double r = encode(x * 3.2406 + y * -1.5372 + z * -0.4986);
  const double g = encode(x * -0.9689 + y * 1.8758 + z * 0.0415);
  const double b = encode(x * 0.0557 + y * -0.2040 + z * 1.0570);
  return RGB(channel(r * 255), channel(g * 255), channel(b * 255), xyz.alpha);
}

RGB RGB::monochrome() const {
  const double v = (0.299 * red() + 0.587 * green()) + 0.114 * blue();
  // RGB(240, 248, 255) sums to about 246.4 and becomes grey 246.
  const double grey = std::trunc(v);
  return RGB(grey, grey, grey, alpha_);
}

RGB RGB::mostContrastingBlackOrWhite() const {
  return monochrome().red() < 161 ? RGB(255, 255, 255) : black;
}

std::string RGB::toValues() const {
  return std::to_string(red()) + ", " + std::to_string(green()) + ", " + std::to_string(blue());
}

std::string RGB::toString() const { return "RGB(" + toValues() + ")"; }

int RGB::compareTo(const RGB& other) const {
  // Compares the rounded, clamped channels, so raw values of 255 and 300 count as equal.
  for (const auto& [a, b] : {std::pair{red(), other.red()},
                             {green(), other.green()},
                             {blue(), other.blue()},
                             {alpha_, other.alpha_}})
    if (a != b) return a < b ? -1 : 1;
  return 0;
}

std::string shortHex(std::string_view text) {
  if (asciiLower(text) == "transparent") return "transparent";
  const std::string upper = asciiUpper(text);
  const std::string_view afterHash = SE::afterFirst(upper, "#");
  if (pkg_core::utf16::length(afterHash) <= 6) return std::string(afterHash);
  // Keeping the end drops leading digits: "#FF112233" becomes "112233".
  return pkg_core::stringSlice(afterHash, -6);
}

RGB HEX2RGB(std::string_view text) {
  if (text == "null") return RGB::black;
  const std::string s = shortHex(text);
  if (pkg_core::utf16::length(s) != 6)
    logger().info("colors Invalid hex color " + std::string(text));
  auto pair = [&s](int start) {
    // A pair cut short by the end is read as far as it goes; one starting beyond the end throws.
    const std::string digits = SE::getRange(s, start, start + 2);
    return static_cast<double>(parseInteger(digits, 16).value_or(0));
  };
  // "FF8000" gives 255, 128, 0. A pair with a character that is no hex digit counts as 0, so
  // "GG8000" gives 0, 128, 0.
  const double r = pair(0), g = pair(2), b = pair(4);
  return RGB(r, g, b);
}

}  // namespace pkg_colors
