#pragma once

// Room for a buffer that grows to many MB (a decoded stream, a long array).
// Such a buffer is taken from the system fresh, and touching fresh memory one
// 4 KiB page at a time costs more than filling it: a fault per page, dearer
// still under a hypervisor. A large block is asked for huge pages before it
// is touched.

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

namespace rur_eridu {

// Asks that the whole 2 MiB pages inside [data, data + bytes) be backed by
// huge pages. A hint: nothing changes where the system does not take it.
// Only blocks of 32 MiB or more: the allocator maps those apart and unmaps
// them when freed, so the hint never outlives the block (a smaller one may
// come from the shared heap, where small allocations would inherit it).
inline void adviseHugePages(const void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (bytes < (std::size_t{32} << 20)) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t to = (begin + bytes) & ~(kHuge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Makes room for `count` elements in `v` (at most `limit`, when that is more
// than the size). A small vector doubles as usual; a large one grows fourfold
// into a block asked for huge pages before the elements move in: each growth
// touches all that came before, so growing fourfold touches about a third
// more than the final size, where doubling touches twice it.
template <class T>
void reserveFresh(std::vector<T>& v, std::size_t count, std::size_t limit = SIZE_MAX) {
  if (count <= v.capacity()) return;
  constexpr std::size_t kLarge = std::size_t{1} << 20;
  const bool large = v.capacity() * sizeof(T) >= kLarge;
  const std::size_t capacity = std::max(count, std::min((large ? 4 : 2) * v.capacity(), limit));
  std::vector<T> next;
  next.reserve(capacity);
  adviseHugePages(next.data(), capacity * sizeof(T));
  next.insert(next.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  v.swap(next);
}

// Room for exactly `count` elements in an empty `v`, asked for huge pages
// before it is touched.
template <class T>
void reserveExact(std::vector<T>& v, std::size_t count) {
  v.reserve(count);
  adviseHugePages(v.data(), count * sizeof(T));
}

// reserveFresh for a buffer whose memory is charged: `hooks.take` is told
// the new block's bytes before it is taken (it may refuse by throwing) and
// `hooks.give` the old block's once it is freed, so that while both live
// both are charged. It doubles up to a quarter of `limit`, then takes
// `limit` at once: the last growth copies a quarter of it, not a half (the
// room past what is written is never touched; its owner gives it back).
template <class T, class Hooks>
void reserveCharged(std::vector<T>& v, std::size_t count, std::size_t limit, const Hooks& hooks) {
  if (count <= v.capacity()) return;
  std::size_t capacity = std::max(count, std::min(2 * v.capacity(), limit));
  if (limit != SIZE_MAX && v.capacity() > 0 && capacity > limit / 4) {
    capacity = std::max(count, limit);
  }
  const std::size_t before = v.capacity() * sizeof(T);
  if (hooks.take) hooks.take(capacity * sizeof(T));
  std::vector<T> next;
  next.reserve(capacity);
  adviseHugePages(next.data(), capacity * sizeof(T));
  next.insert(next.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  v.swap(next);
  std::vector<T>().swap(next);
  if (hooks.give && before > 0) hooks.give(before);
}

// Calls `check` each time a count passes another few MB.
class StopEvery {
 public:
  explicit StopEvery(const std::function<void()>& check) : check_(check) {}
  void at(std::size_t count) {
    if (count < next_) return;
    next_ = count + kStep;
    if (check_) check_();
  }

 private:
  static constexpr std::size_t kStep = std::size_t{4} << 20;
  const std::function<void()>& check_;
  std::size_t next_ = kStep;
};

}  // namespace rur_eridu
