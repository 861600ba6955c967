/*
 * Passes a source stream straight to a shared debouncer, so all timing and the choice of events
 * are the debouncer's.
 */
#pragma once

#include <memory>

#include "pkg_rate_limit/rv_debouncer.h"

namespace pkg_rate_limit {

// Transforms a stream exactly as the debouncer it holds.
template <typename T>
class RVThrottler : public pkg_flux::StreamTransformer<T> {
 public:
  // The debouncer must not be null, since bind() and debouncer() dereference it unchecked.
  explicit RVThrottler(std::shared_ptr<RVDebouncer<T>> debouncer)
      : debouncer_(std::move(debouncer)) {}
  std::shared_ptr<pkg_flux::Stream<T>> bind(std::shared_ptr<pkg_flux::Stream<T>> source) override {
    return debouncer_->bind(std::move(source));
  }
  const RVDebouncer<T>& debouncer() const { return *debouncer_; }

 private:
  std::shared_ptr<RVDebouncer<T>> debouncer_;
};

}  // namespace pkg_rate_limit
