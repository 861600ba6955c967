// brand-pictures: draws the kit's own pictures into the source tree.
//   brand-pictures SOURCE_DIR
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "brand_pictures.h"

// Returns 2 for wrong usage and 1 at the first file that fails, leaving those already written in
// place.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brand-pictures SOURCE_DIR\n");
    return 2;
  }
  // Must precede the QGuiApplication constructor, which picks the platform plugin; offscreen needs
  // no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir root(QString::fromLocal8Bit(argv[1]));
  for (const brand_pictures::Asset& asset : brand_pictures::allAssets()) {
    const QString path = root.filePath(QString::fromStdString(asset.path));
    // The result goes unchecked because a missing directory makes the open below fail.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(asset.bytes) != asset.bytes.size()) {
      std::fprintf(stderr, "brand-pictures: cannot write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s (%lld bytes)\n", asset.path.c_str(),
                static_cast<long long>(asset.bytes.size()));
  }
  return 0;
}
