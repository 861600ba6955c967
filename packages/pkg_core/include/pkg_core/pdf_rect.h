// A page box by its corners, in PDF points (the reader's boxes; the writer has a
// rectangle of its own).
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace pkg_core {

class PdfRect {
 public:
  constexpr PdfRect() = default;
  constexpr PdfRect(double llx, double lly, double urx, double ury)
      : llx(llx), lly(lly), urx(urx), ury(ury) {}

  double llx = 0.0;
  double lly = 0.0;
  double urx = 0.0;
  double ury = 0.0;

  double width() const;
  double height() const;
  bool isEmpty() const { return llx == 0.0 && lly == 0.0 && urx == 0.0 && ury == 0.0; }

  // {"llx", "lly", "urx", "ury"} in this order.
  nlohmann::ordered_json toJson() const;
  // Width and height in whole or half millimetres: "210x297", "148.5x210".
  std::string toDimensionsInMm() const;
  // "PdfRect(llx=0.0, lly=0.0, urx=595.0, ury=842.0, size: 210x297)"
  std::string toString() const;

  friend bool operator==(const PdfRect&, const PdfRect&) = default;
};

}  // namespace pkg_core

template <>
struct std::hash<pkg_core::PdfRect> {
  std::size_t operator()(const pkg_core::PdfRect& r) const noexcept;
};
