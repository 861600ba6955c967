#include "pkg_state_management/future_wrapper.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <exception>
#include <vector>

#include "pkg_core/logging.h"

namespace pkg_state_management {
namespace {

std::vector<std::function<void()>>& pending() {
  static std::vector<std::function<void()>> list;
  return list;
}

// The application a drain is posted to; empty when none is on its way, also
// when that application went before the drain ran.
QPointer<QCoreApplication>& drainPostedTo() {
  static QPointer<QCoreApplication> app;
  return app;
}

void drain() {
  // Callbacks queued while these run post a drain of their own, so they run
  // in a later turn.
  drainPostedTo() = nullptr;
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

void scheduleDrain() {
  if (pending().empty() || drainPostedTo()) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    // Queued before the application exists: its constructor posts the drain.
    static const bool hooked = (qAddPreRoutine(&scheduleDrain), true);
    (void)hooked;
    return;
  }
  drainPostedTo() = app;
  QMetaObject::invokeMethod(app, &drain, Qt::QueuedConnection);
}

}  // namespace

void futureWrapper(std::function<void()> callback) {
  pending().push_back(std::move(callback));
  scheduleDrain();
}

}  // namespace pkg_state_management
