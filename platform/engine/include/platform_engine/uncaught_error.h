// Errors that would otherwise leave the event loop. The host's application
// object dispatches every event through GuardedApplication, which catches
// what an event handler throws and hands it to the installed handler, so no
// exception crosses the event loop. Code that catches at the loop's edge
// itself (queued calls, thread hand-overs) reports the same way.
#pragma once

#include <QApplication>

#include <exception>
#include <functional>

namespace platform_engine {

using UncaughtErrorHandler = std::function<void(std::exception_ptr error)>;

// Replaces the process's handler; an empty function restores the default,
// which prints the error's text on standard error.
void setUncaughtErrorHandler(UncaughtErrorHandler handler);

// Hands `error` to the handler. Never throws: a handler that fails is
// reported on standard error.
void reportUncaughtError(std::exception_ptr error) noexcept;

// The error's text: what() of a standard exception, else a fixed text.
QString uncaughtErrorText(const std::exception_ptr& error);

class GuardedApplication : public QApplication {
  Q_OBJECT

 public:
  GuardedApplication(int& argc, char** argv);

  // Dispatches as usual; an exception out of the receiver is reported and
  // the event counts as not handled.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace platform_engine
