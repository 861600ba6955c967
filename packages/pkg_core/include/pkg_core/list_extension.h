#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pkg_core::ListExtension {

// Consecutive pieces of `size` elements, the last holding the rest; an empty
// list or a size below 1 gives no pieces.
template <typename T>
std::vector<std::vector<T>> chunk(std::span<const T> list, std::int64_t size) {
  std::vector<std::vector<T>> pieces;
  if (size < 1 || list.empty()) return pieces;
  const auto n = static_cast<std::size_t>(size);
  pieces.reserve((list.size() + n - 1) / n);
  for (std::size_t i = 0; i < list.size(); i += n) {
    const std::size_t end = std::min(list.size(), i + n);
    pieces.emplace_back(list.begin() + static_cast<std::ptrdiff_t>(i),
                        list.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return pieces;
}

template <typename T>
std::vector<std::vector<T>> chunk(const std::vector<T>& list, std::int64_t size) {
  return chunk(std::span<const T>(list), size);
}

}  // namespace pkg_core::ListExtension
