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

void runInBackground(QObject* context, std::function<void(std::stop_token)> work,
                     std::function<void()> deliver) {
  QPointer<QObject> guard(context);
  std::stop_source stop;
  // Holds the connections that request the stop, on the UI thread; a child of
  // the application, so it goes with it when the answer never arrives.
  QPointer<QObject> watch;
  if (QCoreApplication* app = QCoreApplication::instance()) {
    watch = new QObject(app);
    auto requestStop = [stop]() mutable { stop.request_stop(); };
    QObject::connect(app, &QCoreApplication::aboutToQuit, watch, requestStop);
    if (context) QObject::connect(context, &QObject::destroyed, watch, requestStop);
  }
  QThreadPool::globalInstance()->start([guard, watch, token = stop.get_token(),
                                        work = std::move(work), deliver = std::move(deliver)] {
    guarded([&] { work(token); });
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Posted to the application object, which outlives `context`; the
    // pointers are then tested on the UI thread, where both objects live.
    QMetaObject::invokeMethod(
        app,
        [guard, watch, deliver] {
          delete watch.data();
          if (guard) guarded(deliver);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace pkg_local_services
