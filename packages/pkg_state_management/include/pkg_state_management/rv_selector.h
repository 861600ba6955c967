#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "pkg_state_management/rv_consumer.h"

namespace pkg_state_management {

// Refreshes a view in place only when the part of a provided T that `selector`
// picks changes (by ==). Refresh runs once at construction with the first
// selection, then at most once per event-loop turn.
//
//   new RVSelector<BusyModel, bool>(
//       this, [](BusyModel& m) { return m.busy(); },
//       [button](BusyModel&, const bool& busy) { button->setVisible(!busy); });
template <class T, class S>
class RVSelector final : public RVConsumerBase {
 public:
  using Selector = std::function<S(T&)>;
  using Refresh = std::function<void(T&, const S&)>;

  RVSelector(QWidget* view, Selector selector, Refresh onRefresh)
      : RVConsumerBase(view),
        selector_(std::move(selector)),
        refresh_(std::move(onRefresh)),
        value_(ReadContext::watch<T>(view)) {
    if (!value_) return;
    if constexpr (std::is_base_of_v<RVChangeNotifier, T>) listenTo(value_);
    previous_ = selector_(*value_);
    refresh();
  }

 private:
  // The callbacks run on copies: either may delete the view, and with it this selector.
  void onChange() override {
    Selector selector = selector_;
    std::shared_ptr<T> value = value_;
    QPointer<RVSelector> self(this);
    S selection = selector(*value);
    if (!self || (previous_ && selection == *previous_)) return;
    previous_ = std::move(selection);
    requestRefresh();
  }
  void rebind() override {
    std::shared_ptr<T> fresh;
    try {
      fresh = ReadContext::watch<T>(view());
    } catch (const std::runtime_error&) {
      return;
    }
    if (!fresh || fresh == value_) return;
    stopListening();
    value_ = std::move(fresh);
    if constexpr (std::is_base_of_v<RVChangeNotifier, T>) listenTo(value_);
    Selector selector = selector_;
    previous_ = selector(*value_);
    requestRefresh();
  }
  void refresh() override {
    countRefresh();
    Refresh refresh = refresh_;
    std::shared_ptr<T> value = value_;
    const S selection = *previous_;
    refresh(*value, selection);
  }

  Selector selector_;
  Refresh refresh_;
  std::shared_ptr<T> value_;
  std::optional<S> previous_;  // the selection last acted on
};

}  // namespace pkg_state_management
