#pragma once

#include <string>

namespace pkg_core {

class IUuidFactory {
 public:
  virtual ~IUuidFactory() = default;
  // A new random identifier text.
  virtual std::string newUuid() const = 0;
};

}  // namespace pkg_core
