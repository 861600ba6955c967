// The application object's delegate.
#pragma once

class QApplication;

namespace host {

class AppDelegate {
 public:
  // Answers the application object's questions by configuring it.
  void install(QApplication& app) const;

  // The application quits as soon as its last window has closed.
  bool applicationShouldTerminateAfterLastWindowClosed() const { return true; }
  // Restorable state is declared securely coded (nothing on this desktop
  // asks, but the declaration stays with the delegate).
  bool applicationSupportsSecureRestorableState() const { return true; }
};

}  // namespace host
