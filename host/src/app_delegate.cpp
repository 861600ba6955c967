/*
 * Reads the delegate's answer about the last closed window once, at install, and stores it in Qt's
 * own setting.
 */
#include "host/app_delegate.h"

#include <QApplication>

namespace host {

void AppDelegate::install(QApplication& app) const {
  app.setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}

}  // namespace host
