#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rur_eridu/x_color.h"

namespace rur_eridu {

class PDFObjecter;

// One colour a page paints in: a separation of the resources (spot colour,
// alternate space, one representative colour) or a device colour set by
// g/G, rg/RG or k/K, for which the interpreter makes a synthetic entry.
class XColorSpace {
 public:
  // From the text form of a colour-space array. Throws
  // pkg_core::NotImplementedException (carrying the text) for a kind it does
  // not read, std::logic_error "Bad state: No element" when a reference in
  // the text finds no object, std::out_of_range for a bad "#" escape in the
  // name or too few colour numbers.
  XColorSpace(std::string key, std::optional<std::string> refId, std::string_view text,
              const PDFObjecter& objecter);

  // values: the operands of k/K, g/G or rg/RG, numbers separated by single blanks.
  static XColorSpace forDeviceCMYK(std::string_view values, const PDFObjecter& objecter);
  static XColorSpace forDeviceGray(std::string_view values, const PDFObjecter& objecter);
  static XColorSpace forDeviceRGB(std::string_view values, const PDFObjecter& objecter);
  // The tag of a device colour ("_cmyk(0,0,0,1)"); its entry's key is "/" + tag.
  static std::string deviceTag(std::string_view prefix, std::string_view values);

  std::string toString() const;

  std::string key;
  std::optional<std::string> refId;
  std::string name;
  XColor color;
  std::string alternate;
};

}  // namespace rur_eridu
