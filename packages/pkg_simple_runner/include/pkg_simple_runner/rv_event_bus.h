// The event bus of the UI thread: publish any value, subscribe by its type.
//
//   RVEventBus bus;
//   RVEventSubscription sub = bus.on<BusyEvent>([](const BusyEvent&) { ... });
//   bus.fire(BusyEvent{});   // reaches the handler on a later turn of the loop
//
// Delivery is a queued call on the bus's thread, the same Qt posted-event
// queue that carries a run's port messages and the store actions, so events
// and messages are handled in the order they were posted: an event fired
// before a port message was queued reaches its subscribers first. An event of
// a type nobody subscribes to is dropped. A handler that throws is logged at
// SEVERE and the other handlers still run.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>

namespace pkg_simple_runner {

namespace detail {
struct BusHandlers;
}

// Ends one subscription: on cancel() or when destroyed. Harmless after the
// bus is gone.
class RVEventSubscription {
 public:
  RVEventSubscription() = default;
  RVEventSubscription(std::weak_ptr<detail::BusHandlers> handlers, std::uint64_t id)
      : handlers_(std::move(handlers)), id_(id) {}
  RVEventSubscription(RVEventSubscription&& other) noexcept { *this = std::move(other); }
  RVEventSubscription& operator=(RVEventSubscription&& other) noexcept;
  RVEventSubscription(const RVEventSubscription&) = delete;
  RVEventSubscription& operator=(const RVEventSubscription&) = delete;
  ~RVEventSubscription() { cancel(); }

  void cancel();
  bool isActive() const { return id_ != 0 && !handlers_.expired(); }

 private:
  std::weak_ptr<detail::BusHandlers> handlers_;
  std::uint64_t id_ = 0;
};

class RVEventBus : public QObject {
  Q_OBJECT

 public:
  explicit RVEventBus(QObject* parent = nullptr);
  ~RVEventBus() override;

  // UI thread only.
  template <class E>
  RVEventSubscription on(std::function<void(const E&)> handler) {
    return subscribe(typeid(E), [handler = std::move(handler)](const void* event) {
      handler(*static_cast<const E*>(event));
    });
  }

  // Safe from any thread; the event is copied and delivered on the bus's thread.
  template <class E>
  void fire(E event) {
    post(typeid(E), std::make_shared<const E>(std::move(event)));
  }

  // Subscribers of the type at this moment.
  std::size_t subscriberCount(std::type_index type) const;

 private:
  using Handler = std::function<void(const void*)>;
  RVEventSubscription subscribe(std::type_index type, Handler handler);
  void post(std::type_index type, std::shared_ptr<const void> event);
  void deliver(std::type_index type, const std::shared_ptr<const void>& event);

  std::shared_ptr<detail::BusHandlers> handlers_;
};

}  // namespace pkg_simple_runner
