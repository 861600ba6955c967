/*
 * Delivers typed events to subscribers through the Qt event loop. Posting only queues the event,
 * so a handler never runs inside the call that sent it, and the event reaches those subscribed at
 * delivery, not at posting. The bus owns the handler list and a subscription holds a weak link to
 * it, so a subscription may outlive the bus.
 */
#include "pkg_simple_runner/rv_event_bus.h"

#include <QMetaObject>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "pkg_core/logging.h"

namespace pkg_simple_runner {
namespace detail {

struct BusHandlers {
  struct Entry {
    std::uint64_t id;
    std::type_index type;
    std::shared_ptr<std::function<void(const void*)>> handler;
  };
  std::vector<Entry> entries;
  // Starts at 1, since 0 marks a subscription that holds nothing.
  std::uint64_t nextId = 1;

  void remove(std::uint64_t id) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      if (it->id == id) {
        entries.erase(it);
        return;
      }
    }
  }
};

}  // namespace detail

RVEventSubscription& RVEventSubscription::operator=(RVEventSubscription&& other) noexcept {
  if (this != &other) {
    // The old registration goes first; once its id is overwritten, nothing could remove its
    // handler.
    cancel();
    handlers_ = std::move(other.handlers_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void RVEventSubscription::cancel() {
  // The lock fails when the bus is gone or the subscription is empty, so cancelling twice is
  // harmless.
  if (auto handlers = handlers_.lock()) handlers->remove(id_);
  handlers_.reset();
  id_ = 0;
}

RVEventBus::RVEventBus(QObject* parent)
    : QObject(parent), handlers_(std::make_shared<detail::BusHandlers>()) {}

RVEventBus::~RVEventBus() = default;

RVEventSubscription RVEventBus::subscribe(std::type_index type, Handler handler) {
  const std::uint64_t id = handlers_->nextId++;
  handlers_->entries.push_back({id, type, std::make_shared<Handler>(std::move(handler))});
  return RVEventSubscription(handlers_, id);
}

std::size_t RVEventBus::subscriberCount(std::type_index type) const {
  std::size_t count = 0;
  for (const auto& entry : handlers_->entries) count += entry.type == type ? 1 : 0;
  return count;
}

void RVEventBus::post(std::type_index type, std::shared_ptr<const void> event) {
  // The lambda shares ownership of the event until delivery. With the bus as context, Qt drops the
  // call if the bus is destroyed first.
  QMetaObject::invokeMethod(
      this, [this, type, event = std::move(event)] { deliver(type, event); }, Qt::QueuedConnection);
}

void RVEventBus::deliver(std::type_index type, const std::shared_ptr<const void>& event) {
  // Handlers may subscribe or cancel while the event is handed round: take
  // the ones present now, and skip those cancelled before their turn.
  std::vector<std::pair<std::uint64_t, std::weak_ptr<Handler>>> due;
  for (const auto& entry : handlers_->entries) {
    if (entry.type == type) due.emplace_back(entry.id, entry.handler);
  }
  for (auto& [id, weak] : due) {
    // Holding a strong pointer during the call keeps a handler alive even if it cancels its own
    // subscription.
    auto handler = weak.lock();
    if (!handler) continue;
    try {
      (*handler)(event.get());
    } catch (const std::exception& e) {
      // Logged and swallowed, so the remaining subscribers still get the event.
      pkg_core::Logger("RVEventBus").severe(std::string("An event handler threw: ") + e.what());
    } catch (...) {
      pkg_core::Logger("RVEventBus").severe("An event handler threw");
    }
  }
}

}  // namespace pkg_simple_runner
