#pragma once

#include <memory>
#include <stdexcept>

#include "pkg_state_management/rv_provider.h"

namespace pkg_state_management::ReadContext {

// The provided value for a consumer: throws std::runtime_error
// "Provider not found: <T>" when no scope above provides T, and gives nullptr
// when the provider holds no value.
template <class T>
std::shared_ptr<T> watch(const QObject* context) {
  auto found = detail::lookup(context, typeid(T));
  if (!found.found) throw std::runtime_error("Provider not found: " + rvTypeName(typeid(T)));
  return std::static_pointer_cast<T>(found.value);
}

}  // namespace pkg_state_management::ReadContext
