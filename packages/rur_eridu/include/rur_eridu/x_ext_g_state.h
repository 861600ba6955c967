#pragma once

#include <optional>
#include <string>

#include "rur_eridu/pdf_value.h"

namespace rur_eridu {

// The line style entries of one extended graphics state of the resources;
// absent entries are none.
class XExtGState {
 public:
  XExtGState(std::string key, std::optional<std::string> blendMode, std::optional<double> CA,
             std::optional<double> ca, std::optional<double> LW, std::optional<long long> LC,
             std::optional<long long> LJ, std::optional<double> ML)
      : key(std::move(key)),
        blendMode(std::move(blendMode)),
        CA(CA),
        ca(ca),
        LW(LW),
        LC(LC),
        LJ(LJ),
        ML(ML) {}
  // From the parsed dictionary (the texts of /BM, /CA, /ca, /LW, /LC, /LJ, /ML);
  // a value that is no dictionary gives a state with only the key.
  static XExtGState fromDictionary(std::string key, const ParsedValue& dictionary);

  std::string toString() const;

  std::string key;
  std::optional<std::string> blendMode;
  std::optional<double> CA;
  std::optional<double> ca;
  std::optional<double> LW;
  std::optional<long long> LC;
  std::optional<long long> LJ;
  std::optional<double> ML;
};

}  // namespace rur_eridu
