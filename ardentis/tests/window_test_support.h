// Waiting in the tests that drive the whole program's window: the event loop
// runs while the program works on its own threads.
#pragma once

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMetaObject>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <functional>
#include <memory>

namespace ardentis::testing {

// Runs the event loop until `done` holds; false when the time runs out.
// Sleeps a little between polls so the program's threads get the CPU.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

// Runs the event loop until all that was queued before the call is handled.
inline bool drain(int timeoutMs = 20000) {
  auto done = std::make_shared<bool>(false);
  QMetaObject::invokeMethod(
      qApp, [done] { *done = true; }, Qt::QueuedConnection);
  return waitFor([done] { return *done; }, timeoutMs);
}

// Waits until `window` shows what it goes on showing: no change of theme
// fading over it, and a whole turn of the event loop (refreshes queued for a
// later turn, the layouts they ask for, repaints) leaves its picture as it was.
inline bool settled(QWidget* window, int timeoutMs = 20000) {
  QImage last;
  return waitFor(
      [&] {
        if (window->findChild<QWidget*>(QStringLiteral("themeFade")) != nullptr) return false;
        if (!drain(timeoutMs)) return false;
        QImage now = window->grab().toImage();
        const bool same = !last.isNull() && now == last;
        last = std::move(now);
        return same;
      },
      timeoutMs);
}

// What the run log under `root` shows, line by line.
inline QStringList shownLog(const QWidget* root) {
  QStringList lines;
  for (auto* model : root->findChildren<QAbstractListModel*>()) {
    for (int row = 0; row < model->rowCount(); ++row) {
      lines << model->data(model->index(row, 0), Qt::DisplayRole).toString();
    }
  }
  return lines;
}

}  // namespace ardentis::testing
