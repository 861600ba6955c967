#include "host/end_on_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <cstdio>

#include <platform_plugins/plugins.h>

namespace host {
namespace {

// The pipe from the handler to the event loop: [0] read, [1] write.
int gPipe[2] = {-1, -1};

extern "C" void writeSignal(int signal) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  // All a handler may do. A full pipe loses only a repeat of a signal.
  [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
  errno = saved;
}

const char* nameOf(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

}  // namespace

EndOnSignal::EndOnSignal(QWidget& window) : window_(&window) {
  if (gPipe[0] >= 0 || ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "ardentis: signals end the program at once (no pipe for them)\n");
    return;
  }
  notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { onSignal(); });
  struct sigaction action {};
  action.sa_handler = writeSignal;
  sigemptyset(&action.sa_mask);
  // Calls the signal interrupts go on; the next one of the same kind has the
  // system's own effect.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (int i = 0; i < 3; ++i) {
    if (::sigaction(kSignals[i], nullptr, &before_[i]) != 0) continue;
    // Ignored by whoever started the program (nohup, a background job): it
    // stays ignored.
    if (before_[i].sa_handler == SIG_IGN) continue;
    caught_[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

EndOnSignal::~EndOnSignal() {
  for (int i = 0; i < 3; ++i) {
    if (caught_[i]) ::sigaction(kSignals[i], &before_[i], nullptr);
  }
  if (notifier_ == nullptr) return;
  delete notifier_;
  for (int& fd : gPipe) {
    ::close(fd);
    fd = -1;
  }
}

void EndOnSignal::onSignal() {
  unsigned char byte = 0;
  int signal = 0;
  while (::read(gPipe[0], &byte, 1) == 1) signal = byte;
  if (signal == 0 || ending_) return;
  ending_ = true;
  std::fprintf(stderr, "ardentis: %s: ending as a close does\n", nameOf(signal));
  std::fflush(stderr);
  // A dialog waits for an answer nobody will give: refused, as by Escape.
  QWidget* last = nullptr;
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (modal == last) break;
    last = modal;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }
  if (window_) {
    QCoreApplication::postEvent(window_, new QEvent(platform_plugins::endRequestEvent()));
  } else {
    QCoreApplication::quit();
  }
}

}  // namespace host
