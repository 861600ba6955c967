/*
 * Holds elements in a deque used from its back, with an optional size limit given to the
 * constructor. The limit is tested only by push, which throws when the stack is full; pop and top
 * throw when it is empty, so callers test isEmpty first.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>

namespace pkg_core {

// Last in, first out; the back of the queue is the top. A maximum of -1 means no limit.
template <typename T>
class StackCollection {
 public:
  StackCollection() = default;
  explicit StackCollection(std::int64_t maxSize) : maxSize_(maxSize) {}

  void push(T element) {
    // With a maximum of 2 the third push throws and leaves the stack as it was. A maximum of 0, or
    // a negative one other than -1, refuses every push.
    if (maxSize_ != -1 && static_cast<std::int64_t>(items_.size()) >= maxSize_) {
      throw std::length_error("Error: cannot add element. Stack already at maximum size of: " +
                              std::to_string(maxSize_) + " elements");
    }
    items_.push_back(std::move(element));
  }

  T pop() {
    if (items_.empty()) {
      throw std::out_of_range(
          "Can't use pop with empty stack\n consider checking for size or isEmpty before calling "
          "pop");
    }
    T element = std::move(items_.back());
    items_.pop_back();
    return element;
  }

  const T& top() const {
    if (items_.empty()) {
      throw std::out_of_range(
          "Can't use top with empty stack\n consider checking for size or isEmpty before calling "
          "top");
    }
    return items_.back();
  }
  // Goes through the const overload to share its empty check; the cast is valid since this object
  // is not const here.
  T& top() { return const_cast<T&>(std::as_const(*this).top()); }

  std::size_t size() const { return items_.size(); }
  std::size_t length() const { return items_.size(); }
  bool isEmpty() const { return items_.empty(); }
  void clear() { items_.clear(); }

 private:
  std::deque<T> items_;
  std::int64_t maxSize_ = -1;
};

}  // namespace pkg_core
