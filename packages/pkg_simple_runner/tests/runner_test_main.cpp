#include <gtest/gtest.h>

#include <QApplication>

#include "pkg_core/logging.h"
#include "pkg_core_ui/rv_event_loop_scheduling.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Store actions run on the event loop, as in the program.
  pkg_core_ui::RVEventLoopScheduling scheduling;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
