// SIGTERM, SIGINT and SIGHUP (logout, `kill`, Ctrl+C, a closed terminal) end
// the program as closing its window does, without a question: a run stops
// and keeps its complete outputs and writes its log, the page images go, and
// the program ends with status 0. A second signal of the same kind, while
// that is under way, ends the program at once.
//
// The handler only writes the signal's number into a pipe; the event loop
// reads it and does the rest: it refuses whatever dialog waits for an answer
// nobody will give, then sends the window an end request (see
// platform_plugins::endRequestEvent), which the window manager passes to the
// application.
#pragma once

#include <signal.h>
#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

namespace host {

class EndOnSignal : public QObject {
  Q_OBJECT

 public:
  // Catches the three signals from now on, for `window`. One at a time.
  explicit EndOnSignal(QWidget& window);
  // The signals' own handling again.
  ~EndOnSignal() override;
  EndOnSignal(const EndOnSignal&) = delete;
  EndOnSignal& operator=(const EndOnSignal&) = delete;

  // The signals caught.
  static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

 private:
  void onSignal();

  QPointer<QWidget> window_;
  QSocketNotifier* notifier_ = nullptr;
  // What each signal did before: restored at the end.
  struct sigaction before_[3] = {};
  bool caught_[3] = {};
  bool ending_ = false;
};

}  // namespace host
