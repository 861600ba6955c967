#include <gtest/gtest.h>

#include <QCoreApplication>

// PDFium inside QtPdf and OpenSSL's per-thread random state keep allocations
// for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libQt6Pdf\nleak:libcrypto\n"; }

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
