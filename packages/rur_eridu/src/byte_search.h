#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace rur_eridu {

// The first `needle` in [from, end); nullptr when there is none.
inline const std::uint8_t* findBytes(const std::uint8_t* from, const std::uint8_t* end,
                                     std::string_view needle) {
  if (!from || from >= end) return nullptr;
  const void* p = memmem(from, static_cast<std::size_t>(end - from), needle.data(), needle.size());
  return static_cast<const std::uint8_t*>(p);
}

}  // namespace rur_eridu
