#pragma once

#include <string>

namespace rur_eridu {

// One content operator with the text of the operands before it (trimmed).
class GraphicsToken {
 public:
  GraphicsToken(std::string operatorName, std::string operands)
      : operatorName(std::move(operatorName)), operands(std::move(operands)) {}

  // Text operators show as "<binary> Tj"; others as "operands operator".
  std::string toString() const;
  bool operator==(const GraphicsToken&) const = default;

  std::string operatorName;
  std::string operands;
};

}  // namespace rur_eridu
