/*
 * Runs the tests under platform_engine's GuardedApplication, offscreen unless QT_QPA_PLATFORM
 * already names a platform.
 */
#include <gtest/gtest.h>

#include <platform_engine/uncaught_error.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform_engine::GuardedApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
