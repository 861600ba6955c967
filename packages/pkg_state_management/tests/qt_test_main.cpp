#include <gtest/gtest.h>

#include <QApplication>

#include "pkg_state_management/future_wrapper.h"

// Set by a callback queued before the application object exists.
bool gQueuedBeforeTheApplicationRan = false;

int main(int argc, char** argv) {
  // Headless also when ctest lists the cases without the test environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  pkg_state_management::futureWrapper([] { gQueuedBeforeTheApplicationRan = true; });
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
