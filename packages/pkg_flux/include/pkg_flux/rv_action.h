// An action hands a payload to its listeners, each in its own scheduled task
// (see scheduler.h), in the order they were added.
//
//   RVAction<std::string> said;
//   auto sub = said.listen([](const std::string& s) { ... });
//   said.call("hi");                      // listeners run later
//   pkg_flux::threadMicrotasks().drain(); // ... here, by default
//
// A listener that throws is logged at SEVERE on the logger "RVAction" and the
// others still run; the future of that call then holds the first such error.
// One thread only: no locks.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "pkg_flux/scheduler.h"

namespace pkg_flux {

namespace detail {

void logListenerFailure(const std::exception_ptr& error);

// Completes a call's future once all its listeners have run.
struct CallCompletion {
  explicit CallCompletion(std::size_t n) : remaining(n) {}
  void done(std::exception_ptr error) {
    if (error && !firstError) firstError = error;
    if (--remaining == 0) {
      if (firstError) {
        promise.set_exception(firstError);
      } else {
        promise.set_value();
      }
    }
  }
  std::size_t remaining;
  std::exception_ptr firstError;
  std::promise<void> promise;
};

template <typename P>
struct ListenerOf {
  using type = std::function<void(const P&)>;
};
template <>
struct ListenerOf<void> {
  using type = std::function<void()>;
};

template <typename P>
struct ActionState {
  std::vector<std::pair<std::uint64_t, typename ListenerOf<P>::type>> listeners;
  std::uint64_t nextId = 1;
};

}  // namespace detail

// Removes one listener from its action; harmless after the action is gone.
class RVActionSubscription {
 public:
  RVActionSubscription() = default;
  explicit RVActionSubscription(std::function<void()> remove) : remove_(std::move(remove)) {}
  void cancel() {
    if (remove_) std::exchange(remove_, nullptr)();
  }

 private:
  std::function<void()> remove_;
};

template <typename P = void>
class RVAction {
 public:
  using Listener = typename detail::ListenerOf<P>::type;

  // Listeners run on `scheduler` when given, else on the calling thread's scheduler.
  explicit RVAction(Scheduler* scheduler = nullptr) : scheduler_(scheduler) {}
  RVAction(const RVAction&) = delete;
  RVAction& operator=(const RVAction&) = delete;

  RVActionSubscription listen(Listener listener) {
    const std::uint64_t id = state_->nextId++;
    state_->listeners.emplace_back(id, std::move(listener));
    std::weak_ptr<detail::ActionState<P>> weak = state_;
    return RVActionSubscription([weak, id] {
      if (auto state = weak.lock()) {
        auto& ls = state->listeners;
        for (auto it = ls.begin(); it != ls.end(); ++it) {
          if (it->first == id) {
            ls.erase(it);
            break;
          }
        }
      }
    });
  }

  // Schedules every current listener with the payload; the future is ready once
  // all of them have run (at once when there are none).
  template <typename... A>
  std::shared_future<void> call(A&&... payload) {
    static_assert(sizeof...(A) == (std::is_void_v<P> ? 0 : 1));
    auto completion = std::make_shared<detail::CallCompletion>(state_->listeners.size());
    std::shared_future<void> future = completion->promise.get_future().share();
    if (state_->listeners.empty()) {
      completion->promise.set_value();
      return future;
    }
    Scheduler& scheduler = scheduler_ != nullptr ? *scheduler_ : threadScheduler();
    // Listeners often refer to the action's owner: skip them once the action is gone.
    std::weak_ptr<detail::ActionState<P>> alive = state_;
    if constexpr (std::is_void_v<P>) {
      for (const auto& entry : state_->listeners) {
        scheduler.schedule(
            [alive, listener = entry.second, completion] { run(alive, completion, listener); });
      }
    } else {
      auto shared = std::make_shared<const P>(std::forward<A>(payload)...);
      for (const auto& entry : state_->listeners) {
        scheduler.schedule([alive, listener = entry.second, completion, shared] {
          run(alive, completion, [&] { listener(*shared); });
        });
      }
    }
    return future;
  }

  std::size_t listenerCount() const { return state_->listeners.size(); }

 private:
  template <typename F>
  static void run(const std::weak_ptr<detail::ActionState<P>>& alive,
                  const std::shared_ptr<detail::CallCompletion>& completion, const F& f) {
    if (alive.expired()) {
      completion->done(nullptr);
      return;
    }
    std::exception_ptr error;
    try {
      f();
    } catch (...) {
      error = std::current_exception();
      detail::logListenerFailure(error);
    }
    completion->done(error);
  }

  Scheduler* scheduler_;
  std::shared_ptr<detail::ActionState<P>> state_ = std::make_shared<detail::ActionState<P>>();
};

}  // namespace pkg_flux
