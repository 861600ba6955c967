// Waiting in the tests that drive the whole program's window: the event loop
// runs while the program works on its own threads.
#pragma once

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <functional>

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

// Lets the window run for a while: repaints, fades, a settling layout.
inline void pause(int ms) {
  waitFor([] { return false; }, ms);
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
