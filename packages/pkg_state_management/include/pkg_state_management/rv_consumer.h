#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "pkg_state_management/read_context.h"
#include "pkg_state_management/rv_change_notifier.h"

namespace pkg_state_management {

// What consumers and selectors share: listening to the watched notifiers and
// coalescing their notifications into one refresh per turn of the event loop.
// It is a child of the view it refreshes, so it goes with that view.
class RVConsumerBase : public QObject {
  Q_OBJECT

 public:
  // How many refreshes ran since the first one; for tests and diagnostics.
  int refreshCount() const { return refreshes_; }

 protected:
  explicit RVConsumerBase(QWidget* view);
  ~RVConsumerBase() override;

  QWidget* view() const { return static_cast<QWidget*>(parent()); }
  // Watches `notifier` until this object goes; onChange runs on each notification.
  void listenTo(std::shared_ptr<RVChangeNotifier> notifier);
  void stopListening();
  // Asks for one refresh in the next turn; further asks before it runs add nothing.
  void requestRefresh();
  void countRefresh() { ++refreshes_; }
  virtual void onChange() { requestRefresh(); }
  virtual void refresh() = 0;
  // After the view or a widget above it moved: finds the values again.
  virtual void rebind() = 0;

 private:
  std::vector<std::pair<std::shared_ptr<RVChangeNotifier>, RVChangeNotifier::ListenerId>> watched_;
  bool pending_ = false;
  int refreshes_ = 0;
};

// Refreshes a view in place whenever one of the provided values of the types
// Ts (one to four) notifies. The view is built once by its owner; refresh
// runs once at construction and then once per event-loop turn in which any
// watched value notified. The view must already sit in the widget tree; when
// it is moved, the values are found again from its new place (a move to where
// they are not provided keeps the ones it had).
//
//   auto* label = new QLabel(this);
//   new RVConsumer<Counter>(this, [label](Counter& c) { label->setNum(c.value()); });
//
// A value that is no RVChangeNotifier is passed to refresh but not watched.
template <class... Ts>
class RVConsumer final : public RVConsumerBase {
  static_assert(sizeof...(Ts) >= 1 && sizeof...(Ts) <= 4, "RVConsumer watches 1 to 4 values");

 public:
  using Refresh = std::function<void(Ts&...)>;

  RVConsumer(QWidget* view, Refresh onRefresh)
      : RVConsumerBase(view),
        refresh_(std::move(onRefresh)),
        values_(ReadContext::watch<Ts>(view)...) {
    std::apply([this](auto&... value) { (this->watch(value), ...); }, values_);
    runRefresh();
  }

 private:
  template <class T>
  void watch(const std::shared_ptr<T>& value) {
    if constexpr (std::is_base_of_v<RVChangeNotifier, T>) {
      if (value) listenTo(value);
    }
  }
  void refresh() override { runRefresh(); }
  void rebind() override {
    std::tuple<std::shared_ptr<Ts>...> fresh;
    try {
      fresh = std::make_tuple(ReadContext::watch<Ts>(view())...);
    } catch (const std::runtime_error&) {
      return;
    }
    if (fresh == values_) return;
    stopListening();
    values_ = std::move(fresh);
    std::apply([this](auto&... value) { (this->watch(value), ...); }, values_);
    requestRefresh();
  }
  void runRefresh() {
    const bool all =
        std::apply([](const auto&... value) { return (static_cast<bool>(value) && ...); }, values_);
    if (!all) return;  // a provider that holds nothing shows nothing
    countRefresh();
    // Copies: the callback may delete the view, and with it this consumer.
    Refresh refresh = refresh_;
    auto values = values_;
    std::apply([&refresh](auto&... value) { refresh(*value...); }, values);
  }

  Refresh refresh_;
  std::tuple<std::shared_ptr<Ts>...> values_;
};

template <class A, class B>
using RVConsumer2 = RVConsumer<A, B>;
template <class A, class B, class C>
using RVConsumer3 = RVConsumer<A, B, C>;
template <class A, class B, class C, class D>
using RVConsumer4 = RVConsumer<A, B, C, D>;

}  // namespace pkg_state_management
