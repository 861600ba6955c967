#include "pkg_state_management/future_wrapper.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <exception>
#include <vector>

#include "pkg_core/logging.h"

namespace pkg_state_management {
namespace {

std::vector<std::function<void()>>& pending() {
  static std::vector<std::function<void()>> list;
  return list;
}

void drain() {
  // Callbacks queued while these run find the list empty and post a drain of
  // their own, so they run in a later turn.
  std::vector<std::function<void()>> batch;
  batch.swap(pending());
  for (auto& callback : batch) {
    try {
      callback();
    } catch (const std::exception& e) {
      pkg_core::Logger("futureWrapper").severe("futureWrapper callback threw", e.what());
    } catch (...) {
      pkg_core::Logger("futureWrapper").severe("futureWrapper callback threw");
    }
  }
}

}  // namespace

void futureWrapper(std::function<void()> callback) {
  auto& list = pending();
  const bool schedule = list.empty();
  list.push_back(std::move(callback));
  if (schedule) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &drain, Qt::QueuedConnection);
  }
}

}  // namespace pkg_state_management
