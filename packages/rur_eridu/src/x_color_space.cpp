/*
 * Turns the text of a PDF /Separation colour space into a colourant name, the name of an alternate
 * space and one colour. The constructor cuts off the colourant's name first, follows object
 * references in the rest through the objecter, then picks a reader by the alternate's name. RGB
 * and CMYK numbers become percentages, while gray, CalRGB and Lab end as CMYK. The forDevice
 * functions write a text of the same shape from plain numbers, so those colours take the same path
 * through the constructor. An alternate that has no reader throws NotImplementedException.
 */
#include "rur_eridu/x_color_space.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "char_class.h"
#include "content_text.h"
#include "pkg_colors/rgb.h"
#include "pkg_core/double_extension.h"
#include "pkg_core/not_implemented_exception.h"
#include "pkg_core/number_text.h"
#include "pkg_core/string_extension.h"
#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/ref_splitter.h"

namespace rur_eridu {

namespace {

using namespace content_text;
using pkg_core::NotImplementedException;
using pkg_core::StringExtension::toDouble;

// Takes the binary noise out of scaled values: 0.07 * 100 gives 7.000000000000001, which becomes
// 7.
double rounded(double v) { return pkg_core::DoubleExtension::toPrecision(v, 6); }

// "#20" and the like become the byte they stand for.
std::string unescapeName(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '#') {
      out += raw[i];
      continue;
    }
    // Both digits must lie inside the name: "A#2" throws here, before raw[i + 2] is read past the
    // end.
    if (i + 2 >= raw.size()) {
      throw std::out_of_range("RangeError: \"#\" needs two hexadecimal digits in " +
                              std::string(raw));
    }
    const int hi = hexDigit(static_cast<std::uint8_t>(raw[i + 1]));
    const int lo = hexDigit(static_cast<std::uint8_t>(raw[i + 2]));
    if (hi < 0 || lo < 0) {
      throw std::invalid_argument("FormatException: no hexadecimal number after \"#\" in " +
                                  std::string(raw));
    }
    out += static_cast<char>(hi * 16 + lo);
    // With the loop's own step this passes the whole escape, so a decoded "#" is not read again:
    // "#2320" gives "#20", not a blank.
    i += 2;
  }
  return out;
}

// Takes the shared dark part out as black and scales what is left. For 51, 102, 204 the shares are
// 0.2, 0.4 and 0.8, so k is 0.2 and the result is 75, 50, 0, 20 percent.
XColor cmykFromRgb255(double r, double g, double b) {
  r = std::clamp(r / 255.0, 0.0, 1.0);
  g = std::clamp(g / 255.0, 0.0, 1.0);
  b = std::clamp(b / 255.0, 0.0, 1.0);
  const double k = 1 - std::max({r, g, b});
  // Pure black would divide by 1 - k = 0 below.
  if (k >= 1) return XColor::black();
  const auto part = [k](double v) { return rounded((1 - v - k) / (1 - k) * 100); };
  return XColor::cmyk(part(r), part(g), part(b), rounded(k * 100));
}

// CIE Lab against the D65 white, through XYZ and sRGB.
XColor cmykFromLab(double lightness, double a, double b) {
  const double fy = (lightness + 16) / 116;
  const double fx = fy + a / 500;
  const double fz = fy - b / 200;
  // Undoes the Lab curve: a cube for light values, a straight line near black. Lightness 100 with
  // a = b = 0 gives t = 1 and the full white point; lightness 0 gives t = 16/116, which the line
  // takes to 0.
  const auto inverse = [](double t) {
    const double t3 = t * t * t;
    return t3 > 0.008856 ? t3 : (t - 16.0 / 116) / 7.787;
  };
  pkg_colors::XYZ xyz{95.047 * inverse(fx), 100.0 * inverse(fy), 108.883 * inverse(fz)};
  const pkg_colors::RGB rgb = pkg_colors::RGB::from(xyz);
  return cmykFromRgb255(rgb.red(), rgb.green(), rgb.blue());
}

// The text between "/C1:" and the next ",", trimmed.
std::string_view c1Text(std::string_view source) { return trim(between(source, "/C1:", ",")); }

XColor rgbReading(std::string_view source) {
  const std::string_view c1 = c1Text(source);
  // A text that comes back uncut is taken to have no /C1 entry, and the colour is then black.
  if (c1 == source) return XColor::black();
  const auto parts = splitBlanks(c1);
  if (parts.size() < 3) {
    throw std::out_of_range("RangeError (index): an RGB colour needs three numbers: " +
                            std::string(c1));
  }
  // Left unset on purpose of the count: three numbers are certain here, and v[3] is read only when
  // there are exactly four.
  double v[4];
  for (std::size_t i = 0; i < std::min<std::size_t>(parts.size(), 4); ++i) {
    v[i] = rounded(toDouble(parts[i]) * 100);
  }
  if (parts.size() == 4) return XColor::rgb(v[0], v[1], v[2], static_cast<int>(std::lround(v[3])));
  return XColor::rgb(v[0], v[1], v[2]);
}

// The count of numbers picks the model: three are RGB, four CMYK, and a fifth is the alpha.
// Numbers may be written as shares of 1 or as percentages.
XColor cmykReading(std::string_view source) {
  const std::string_view c1 = c1Text(source);
  if (c1 == source) return XColor::black();
  const auto parts = splitBlanks(c1);
  if (parts.size() < 3 || parts.size() > 5) throw NotImplementedException(std::string(c1));
  const std::size_t channels = parts.size() == 3 ? 3 : 4;
  double v[4] = {0, 0, 0, 0};
  bool percentAlready = false;
  for (std::size_t i = 0; i < channels; ++i) {
    v[i] = rounded(toDouble(parts[i]) * 100);
    // A share of 1 cannot pass 100 after scaling, so one larger value shows that the whole colour
    // is in percent. "0 50 100 0" gives 5000 and is read again unscaled, while "0 0.5 1 0" stays
    // at 0, 50, 100, 0.
    if (v[i] > 100) percentAlready = true;
  }
  if (percentAlready) {
    for (std::size_t i = 0; i < channels; ++i) v[i] = rounded(toDouble(parts[i]));
  }
  if (channels == 3) return XColor::rgb(v[0], v[1], v[2]);
  int alpha = 255;
  if (parts.size() == 5) {
    const double a = std::round(toDouble(parts[4]));
    // Converting a double outside the range of int is undefined, so the value is clamped first;
    // infinity and NaN become 255.
    alpha = std::isfinite(a) ? static_cast<int>(std::clamp(a, -1e9, 1e9)) : 255;
  }
  return XColor::cmyk(v[0], v[1], v[2], v[3], alpha);
}

XColor grayReading(std::string_view source) {
  const double g = toDouble(c1Text(source));
  // Gray counts light and K counts ink, so the share is turned round: 0.25 gives K = 75.
  return XColor::cmyk(0, 0, 0, rounded((1 - g) * 100));
}

XColor labReading(std::string_view source) {
  const auto parts = words(between(source, "/WhitePoint:", "}"));
  if (parts.size() < 3) {
    throw std::out_of_range("RangeError (index): a Lab colour needs three numbers: " +
                            std::string(source));
  }
  return cmykFromLab(rounded(toDouble(parts[0])), rounded(toDouble(parts[1])),
                     rounded(toDouble(parts[2])));
}

bool isRefId(std::string_view s) { return RefSplitter::isRefId(s); }

// Follows the references of the alternate text until it names a colour space.
std::string resolveAlternate(std::string a, std::string_view whole, const PDFObjecter& objecter) {
  // A text that ends with " R" but names nothing usable would repeat for ever;
  // a pass that changes nothing, or too many passes, ends the resolution.
  constexpr int kMaxPasses = 64;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    // Only a text that still holds a reference needs another pass.
    if (!(a.ends_with(" R") || a.find(" R {") != std::string::npos)) break;
    const std::string before = a;
    // Drops the leading name so that the reference stands alone: "/ICCBased 12 0 R" becomes "12 0
    // R".
    if (a.starts_with("/") && a.find(' ') != std::string::npos) {
      a = std::string(trim(afterFirst(a, " ")));
    }
    bool restart = false;
    // The references are taken from the text as it was at the start of the loop; assigning to a
    // inside does not change the list. Where several are followed without a restart, the last one
    // decides.
    for (const std::string& ref : RefSplitter::toRefIds(a)) {
      const auto found = objecter.find(ref);
      if (found.empty()) throw std::logic_error("Bad state: No element");
      PDFObject& object = *found.front();
      const ParsedValue& parsed = object.dictionary().parsed();
      if (parsed.isText()) {
        a = std::string(trim(parsed.text()));
        while (a.starts_with("/") && a.ends_with(" R") && a.find(' ') != std::string::npos) {
          a = std::string(trim(afterFirst(a, " ")));
        }
        // The object was itself only a text, perhaps another reference, so the remaining
        // references of the old text are dropped and the new text gets a pass of its own.
        restart = true;
        break;
      }
      if (const ParsedValue* alt = parsed.get("/Alternate")) {
        a = alt->toText();
      } else if (object.hasStream()) {
        if (!parsed.get("/BitsPerSample") && !parsed.get("/Filter") && !parsed.get("/Range")) {
          throw NotImplementedException(std::string(whole));
        }
        // This bare name carries no numbers, so the constructor looks for /C1 in the whole text,
        // and a text without one gives black.
        a = "/DeviceCMYK";
      } else {
        const ParsedValue* c1 = parsed.get("/C1");
        if (!c1) throw NotImplementedException(std::string(whole));
        // The object is a function with the colour but no space name, so the last name in the
        // whole text is put before it. "/Separation /Spot /DeviceCMYK 12 0 R" gives "/DeviceCMYK
        // ". Without a slash, rfind returns npos, and the min makes the tail empty instead of
        // letting substr throw.
        std::string_view tail = whole.substr(std::min(whole.rfind('/'), whole.size()));
        if (const auto blank = tail.find(' '); blank != std::string_view::npos) {
          tail = tail.substr(0, blank + 1);
        }
        // The comma after the numbers is needed: c1Text reads up to it.
        a = std::string(tail) + " {/C1: " + c1->toText() + ", }";
      }
    }
    if (!restart && a == before) break;
  }
  return a;
}

}  // namespace

XColorSpace::XColorSpace(std::string key, std::optional<std::string> refId, std::string_view text,
                         const PDFObjecter& objecter)
    : key(std::move(key)), refId(std::move(refId)) {
  const std::string_view afterSeparation = trim(afterFirst(text, "/Separation"));
  const std::string_view raw = between(afterSeparation, "/", " ");
  name = unescapeName(raw);

  // The alternate follows the colourant's own name: a name such as /S also
  // occurs inside "/Separation", so its place is taken, not searched for.
  const std::size_t slash = afterSeparation.find('/');
  // The length of raw is used, not that of name, because each "#20" is three characters in the
  // text but one in the decoded name.
  const std::string_view afterName = slash == std::string_view::npos
                                         ? afterSeparation
                                         : afterSeparation.substr(slash + 1 + raw.size());
  std::string a(trim(afterName));
  if (!a.starts_with("/") || isRefId(beforeFirst(a, "{")) || isRefId(afterFirst(a, " "))) {
    a = resolveAlternate(std::move(a), text, objecter);
  }
  std::string_view alt = between(a, "/", " ");
  // An alternate that is a dictionary key keeps its colon up to here: "FunctionType:" becomes
  // "FunctionType", the form compared below.
  alt = beforeFirst(alt, ":");
  alternate = std::string(alt);

  // When only the bare name is left, the numbers are sought in the whole text; otherwise in the
  // alternate, which may have come from a referenced object.
  const std::string_view source = (a == "/" + alternate) ? text : std::string_view(a);
  if (alternate == "FunctionType") {
    color = XColor::black();
  } else if (alternate == "DeviceRGB") {
    color = rgbReading(source);
  } else if (alternate == "DeviceCMYK") {
    color = cmykReading(source);
  } else if (alternate == "DeviceGray" || alternate == "ICCBased") {
    color = grayReading(source);
  } else if (alternate == "CalRGB") {
    const pkg_colors::RGB rgb = pkg_colors::RGB::fromPdfCalRgbString(source);
    color = cmykFromRgb255(rgb.red(), rgb.green(), rgb.blue());
  } else if (alternate == "Lab") {
    color = labReading(source);
  } else {
    throw NotImplementedException(std::string(text));
  }
}

// Blanks become commas because the constructor ends the colourant's name at the first blank: "0 1
// 0 0" with prefix "_cmyk(" gives "_cmyk(0,1,0,0)".
std::string XColorSpace::deviceTag(std::string_view prefix, std::string_view values) {
  std::string tag(prefix);
  for (char c : values) tag += (c == ' ') ? ',' : c;
  return tag + ")";
}

// The values go in twice: with commas in the name and with blanks after /C1, where cmykReading
// splits them. Three values would therefore come back as an RGB colour.
XColorSpace XColorSpace::forDeviceCMYK(std::string_view values, const PDFObjecter& objecter) {
  const std::string tag = deviceTag("_cmyk(", values);
  return XColorSpace("/" + tag, std::nullopt,
                     "/Separation /" + tag +
                         " /DeviceCMYK {/C0: 0.0 0.0 0.0 0.0,/C1: " + std::string(values) +
                         ",/Domain: 0 1,/FunctionType: 2,/N: 1.0,/Range: 0.0 1.0 0.0 1.0 0.0 "
                         "1.0 0.0 1.0}",
                     objecter);
}

XColorSpace XColorSpace::forDeviceGray(std::string_view values, const PDFObjecter& objecter) {
  const std::string tag = deviceTag("_gray(", values);
  return XColorSpace("/" + tag, std::nullopt,
                     "/Separation /" + tag + " /DeviceGray {/C0: 1.0,/C1: " + std::string(values) +
                         ",/Domain: 0 1,/FunctionType: 2,/N: 1.0,/Range: 0.0 1.0}",
                     objecter);
}

// The entries stand in another order than in the CMYK and gray texts, which does no harm, as the
// reader finds /C1 by its key and stops at the comma after it.
XColorSpace XColorSpace::forDeviceRGB(std::string_view values, const PDFObjecter& objecter) {
  const std::string tag = deviceTag("_rgb(", values);
  return XColorSpace("/" + tag, std::nullopt,
                     "/Separation /" + tag +
                         " /DeviceRGB {/FunctionType: 2,/Domain: 0 1,/C0: 1 1 1,/C1: " +
                         std::string(values) + ",/Range: 0 1 0 1 0 1,/N: 1}",
                     objecter);
}

std::string XColorSpace::toString() const {
  return "XColorSpace(key: " + key + ", refId: " + refId.value_or("null") + ", name: " + name + ")";
}

std::string XColor::toString() const {
  std::string out = model == Model::cmyk ? "CMYK(" : "RGB(";
  const int channels = model == Model::cmyk ? 4 : 3;
  // Each channel brings its own separator, so the alpha can follow directly and close the list.
  for (int i = 0; i < channels; ++i) out += pkg_core::doubleToString(values[i]) + ", ";
  return out + std::to_string(alpha) + ")";
}

}  // namespace rur_eridu
