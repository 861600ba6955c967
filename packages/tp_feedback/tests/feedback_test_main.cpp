#include <gtest/gtest.h>

#include <QApplication>

#include "pkg_core/logging.h"

int main(int argc, char** argv) {
  // Headless also when ctest lists the cases without the test environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  pkg_core::setRootLevel(pkg_core::Level::ALL);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
