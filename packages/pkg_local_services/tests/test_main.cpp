/*
 * Runs the tests under one Qt application object with full logging.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "pkg_core/logging.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  pkg_core::setRootLevel(pkg_core::Level::ALL);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
