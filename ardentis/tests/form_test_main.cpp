#include <gtest/gtest.h>

#include <QApplication>

#include "pkg_core_ui/rv_event_loop_scheduling.h"

// PDFium inside QtPdf and OpenSSL's per-thread random state keep allocations
// for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libQt6Pdf\nleak:libcrypto\n"; }

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  pkg_core_ui::RVEventLoopScheduling scheduling;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
