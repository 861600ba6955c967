// The main of every Qt test executable: the application object the tests
// need, on the offscreen platform, with a configuration folder of its own.
// ardentis_test(... QT_MAIN core|widgets|guarded|gui [LOG_ALL] [EVENT_LOOP_SCHEDULING]) picks:
//   ARDENTIS_TEST_APP 0  QCoreApplication (no GUI)
//                     1  QApplication
//                     2  platform_engine::GuardedApplication (uncaught errors reported)
//                     3  QGuiApplication (painting, no widgets)
//   ARDENTIS_TEST_LOG_ALL                every logger's records, for tests that read them
//   ARDENTIS_TEST_EVENT_LOOP_SCHEDULING  store actions run on the event loop, as in the program
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtGlobal>

#if ARDENTIS_TEST_APP == 0
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#elif ARDENTIS_TEST_APP == 1
#include <QApplication>
using TestApplication = QApplication;
#elif ARDENTIS_TEST_APP == 2
#include <platform_engine/uncaught_error.h>
using TestApplication = platform_engine::GuardedApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#ifdef ARDENTIS_TEST_LOG_ALL
#include "pkg_core/logging.h"
#endif
#ifdef ARDENTIS_TEST_EVENT_LOOP_SCHEDULING
#include "pkg_core_ui/rv_event_loop_scheduling.h"
#endif

int main(int argc, char** argv) {
  // Headless also when ctest lists the cases without the test environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Preferences written by a test never reach the user's own.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  TestApplication app(argc, argv);
#ifdef ARDENTIS_TEST_LOG_ALL
  pkg_core::setRootLevel(pkg_core::Level::ALL);
#endif
#ifdef ARDENTIS_TEST_EVENT_LOOP_SCHEDULING
  pkg_core_ui::RVEventLoopScheduling scheduling;
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
