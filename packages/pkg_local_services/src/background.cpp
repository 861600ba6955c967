#include "background.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>
#include <exception>

#include "pkg_core/logging.h"

namespace pkg_local_services {
namespace {

void guarded(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    pkg_core::Logger("LocalServices").severe("Background check failed", e.what());
  } catch (...) {
    pkg_core::Logger("LocalServices").severe("Background check failed", "unknown error");
  }
}

}  // namespace

void runInBackground(QObject* context, std::function<void()> work, std::function<void()> deliver) {
  QPointer<QObject> guard(context);
  QThreadPool::globalInstance()->start([guard, work = std::move(work), deliver = std::move(deliver)] {
    guarded(work);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Posted to the application object, which outlives `context`; the
    // pointer is then tested on the UI thread, where `context` lives.
    QMetaObject::invokeMethod(
        app,
        [guard, deliver] {
          if (guard) guarded(deliver);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace pkg_local_services
