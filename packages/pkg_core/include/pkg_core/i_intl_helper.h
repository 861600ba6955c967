#pragma once

namespace pkg_core {

// Hook run after each change of locale; initialize() returns when it is done.
class IIntlHelper {
 public:
  virtual ~IIntlHelper() = default;
  virtual void initialize() = 0;
};

}  // namespace pkg_core
