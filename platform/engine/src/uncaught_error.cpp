/*
 * Keeps one error handler for the process and passes it what GuardedApplication::notify() catches
 * around the normal dispatch. The handler may be set and used from different threads, so its slot
 * is guarded by a mutex. Where none is set, or it throws, the error's text goes to standard error.
 */
#include "platform_engine/uncaught_error.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace platform_engine {

namespace {

std::mutex handlerMutex;

UncaughtErrorHandler& handlerSlot() {
  static UncaughtErrorHandler handler;
  return handler;
}

}  // namespace

void setUncaughtErrorHandler(UncaughtErrorHandler handler) {
  std::lock_guard lock(handlerMutex);
  handlerSlot() = std::move(handler);
}

QString uncaughtErrorText(const std::exception_ptr& error) {
  // std::rethrow_exception() must not be given a null pointer.
  if (!error) return QStringLiteral("null");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

void reportUncaughtError(std::exception_ptr error) noexcept {
  UncaughtErrorHandler handler;
  {
    std::lock_guard lock(handlerMutex);
    // Copied so that it runs without the lock: the handler may then set another one or report an
    // error itself without a deadlock.
    handler = handlerSlot();
  }
  try {
    if (handler) {
      handler(error);
      return;
    }
    std::fprintf(stderr, "%s\n", uncaughtErrorText(error).toLocal8Bit().constData());
  } catch (...) {
    // The handler itself failed: the one place left to say so.
    std::fprintf(stderr, "uncaught error handler failed: %s\n",
                 uncaughtErrorText(std::current_exception()).toLocal8Bit().constData());
  }
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    reportUncaughtError(std::current_exception());
    return false;
  }
}

}  // namespace platform_engine
