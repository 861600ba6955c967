#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pkg_state_management {

// Base of every model: a list of listeners that notifyListeners() calls in
// the order they were added. Plain C++, so models test without an event loop.
class RVChangeNotifier {
 public:
  using Listener = std::function<void()>;
  using ListenerId = std::uint64_t;

  RVChangeNotifier() = default;
  RVChangeNotifier(const RVChangeNotifier&) = delete;
  RVChangeNotifier& operator=(const RVChangeNotifier&) = delete;
  virtual ~RVChangeNotifier() = default;

  // Returns the id that removeListener takes. After dispose nothing is added
  // and the id 0 is returned.
  ListenerId addListener(Listener listener);
  void removeListener(ListenerId id);
  bool hasListeners() const { return !listeners_.empty(); }

  // Calls every listener registered when the call starts and still registered
  // when its turn comes; does nothing once disposed. A listener that throws is
  // logged at SEVERE and the others still run.
  void notifyListeners();

  // The first call marks the notifier disposed and releases its listeners;
  // later calls do nothing. Overrides release their own resources and call
  // this one.
  virtual void dispose();
  bool disposed() const { return disposed_; }

  // Expires when the notifier is destroyed, so work that finishes later (a
  // store's answer) can tell whether the model is still there.
  std::weak_ptr<const void> lifetime() const { return alive_; }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
    bool active = true;
  };
  std::vector<std::shared_ptr<Entry>> listeners_;
  ListenerId nextId_ = 1;
  bool disposed_ = false;
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace pkg_state_management
