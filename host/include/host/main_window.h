// The main window: it holds the engine's view controller.
#pragma once

#include <QMainWindow>

namespace platform_engine {
class ViewController;
}

namespace host {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

  // Called once after the window has been created from the main interface:
  // installs the view controller without changing the frame and registers
  // the plug-ins.
  void awakeFromNib();

  platform_engine::ViewController* viewController() const { return controller; }

 private:
  platform_engine::ViewController* controller = nullptr;
};

}  // namespace host
