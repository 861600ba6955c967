// The application's side of the window manager's events: several listeners
// (the root view, the application's form) hear the same close request.
//
//   class Form : public QWidget, public RVWindowListener { void onWindowClose() override; };
//   RVWindowManager::instance().addListener(this);  // and removeListener in the destructor
#pragma once

#include <vector>

#include <platform_engine/messenger.h>

namespace pkg_simple_runner {

class RVWindowListener {
 public:
  virtual ~RVWindowListener() = default;
  virtual void onWindowClose() {}
  // The program is told to end (a signal): a close that asks nothing. By
  // default as a close.
  virtual void onWindowTerminate() { onWindowClose(); }
  virtual void onWindowFocus() {}
  virtual void onWindowBlur() {}
};

class RVWindowManager {
 public:
  static RVWindowManager& instance();

  // Listens to the window manager's events channel from the first listener on.
  void addListener(RVWindowListener* listener);
  void removeListener(RVWindowListener* listener);
  bool hasListener(RVWindowListener* listener) const;

 private:
  RVWindowManager() = default;
  void dispatch(const QString& method);

  std::vector<RVWindowListener*> listeners_;
  bool installed_ = false;
};

}  // namespace pkg_simple_runner
