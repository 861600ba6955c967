#include "host/main_window.h"

#include "host/register_generated_plugins.h"

#include <platform_engine/view_controller.h>

namespace host {

MainWindow::MainWindow(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags) {}

void MainWindow::awakeFromNib() {
  controller = new platform_engine::ViewController();
  QRect frame = geometry();
  setCentralWidget(controller);
  // Installing the content must change neither size nor position.
  setGeometry(frame);
  update();
  RegisterGeneratedPlugins(*controller);
}

}  // namespace host
