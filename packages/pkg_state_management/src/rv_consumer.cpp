/*
 * Ties a view to the notifiers it watches and folds repeated refresh requests into one queued
 * refresh(). When the view or an ancestor gets a new parent, rebind() runs.
 */
#include <QPointer>

#include "pkg_state_management/future_wrapper.h"
#include "pkg_state_management/rv_consumer.h"
#include "pkg_state_management/rv_parent_chain.h"

namespace pkg_state_management {

RVConsumerBase::RVConsumerBase(QWidget* view) : QObject(view) {
  new RVParentChain(this, view, [this] { rebind(); });
}

RVConsumerBase::~RVConsumerBase() { stopListening(); }

void RVConsumerBase::stopListening() {
  for (auto& [notifier, id] : watched_) notifier->removeListener(id);
  watched_.clear();
}

void RVConsumerBase::listenTo(std::shared_ptr<RVChangeNotifier> notifier) {
  // The lambda holds a bare this, so the destructor has to remove it through stopListening().
  const auto id = notifier->addListener([this] { onChange(); });
  watched_.emplace_back(std::move(notifier), id);
}

void RVConsumerBase::requestRefresh() {
  if (pending_) return;
  pending_ = true;
  futureWrapper([self = QPointer<RVConsumerBase>(this)] {
    if (!self) return;  // the view went before its turn came
    // Cleared before refresh(), so that a change made during it can queue another one.
    self->pending_ = false;
    self->refresh();
  });
}

}  // namespace pkg_state_management
