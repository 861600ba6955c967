#include "page_images/png_writer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>

#include "imposition_test_support.h"

namespace ardentis {
namespace {

using namespace ardentis::testing;

// The page image's colour of one pixel, worked out plainly: over white, with
// straight alpha multiplied in first.
QRgb onWhite(std::uint32_t pixel, bool premultiplied) {
  unsigned a = pixel >> 24, r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
  if (a == 0) return qRgb(255, 255, 255);
  if (!premultiplied) {
    r = r * a / 255;
    g = g * a / 255;
    b = b * a / 255;
  }
  return qRgb((r + 255 - a) & 0xff, (g + 255 - a) & 0xff, (b + 255 - a) & 0xff);
}

TEST(PngWriter, EveryPixelIsLaidOverWhiteWhateverItsNeighbours) {
  TempFolder folder("png-writer");
  const std::uint32_t kinds[] = {0x00000000, 0xffffffff, 0xff123456, 0x80402010,
                                 0x01010101, 0xfe00ff7f, 0x7f7f7f7f, 0x00ff00ff};
  // Rows of one kind throughout and of mixed kinds, of widths around the
  // eight pixels taken at once.
  for (const QImage::Format format :
       {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
    for (const int width : {1, 7, 8, 9, 16, 23}) {
      const int rows = static_cast<int>(std::size(kinds)) + 3;
      QImage image(width, rows, format);
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
          const std::size_t kind = y < static_cast<int>(std::size(kinds))
                                       ? static_cast<std::size_t>(y)
                                       : static_cast<std::size_t>(x * (y + 1) + y);
          std::uint32_t pixel = kinds[kind % std::size(kinds)];
          if (format == QImage::Format_RGB32) pixel |= 0xff000000;
          reinterpret_cast<std::uint32_t*>(image.scanLine(y))[x] = pixel;
        }
      }
      const std::string path = folder.file("page.png");
      writePagePng(image, path);
      const QImage written(QString::fromStdString(path));
      ASSERT_EQ(written.size(), image.size());
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
          const auto pixel = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x];
          EXPECT_EQ(written.pixel(x, y),
                    onWhite(pixel, format == QImage::Format_ARGB32_Premultiplied))
              << "format " << format << ", width " << width << ", at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace ardentis
