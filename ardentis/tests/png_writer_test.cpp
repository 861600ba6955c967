/*
 * Checks the page image PNG writer in two ways against one reference, a plain per-pixel blend over
 * white. The first test writes small images, reads them back through Qt and compares each pixel
 * with that blend. The second makes larger page-like images and compares the written file byte for
 * byte with one produced by libpng, whose rows are filled from the same blend. A change to the
 * blend rule therefore touches both tests, while a change to compression or chunk layout shows in
 * the second alone.
 */
#include "page_images/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <QImage>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "imposition_test_support.h"

namespace ardentis {
namespace {

using namespace ardentis::testing;

// The page image's colour of one pixel, worked out plainly: over white, with
// straight alpha multiplied in first.
QRgb onWhite(std::uint32_t pixel, bool premultiplied) {
  unsigned a = pixel >> 24, r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
  // Needed for premultiplied pixels that keep colour under zero alpha: 0x00ff00ff would otherwise
  // give red 255 + 255 = 510, cut to 254 instead of white.
  if (a == 0) return qRgb(255, 255, 255);
  if (!premultiplied) {
    r = r * a / 255;
    g = g * a / 255;
    b = b * a / 255;
  }
  // Straight 0x80402010 has alpha 128, so red 64 becomes 64 * 128 / 255 = 32, then 32 + 127 = 159.
  // A premultiplied channel above its alpha wraps: green 255 under alpha 254 sums to 256 and
  // becomes 0.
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
      // Eight rows hold one kind each. In the last three the kind steps by 1, 2 and 3 per pixel,
      // so neighbours differ.
      const int rows = static_cast<int>(std::size(kinds)) + 3;
      QImage image(width, rows, format);
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
          const std::size_t kind = y < static_cast<int>(std::size(kinds))
                                       ? static_cast<std::size_t>(y)
                                       : static_cast<std::size_t>(x * (y + 1) + y);
          std::uint32_t pixel = kinds[kind % std::size(kinds)];
          // Opaque alpha makes the blend return the colour unchanged, as an image without
          // transparency requires.
          if (format == QImage::Format_RGB32) pixel |= 0xff000000;
          reinterpret_cast<std::uint32_t*>(image.scanLine(y))[x] = pixel;
        }
      }
      const std::string path = folder.file("page.png");
      writePagePng(image, path);
      const QImage written(QString::fromStdString(path));
      // An unreadable file loads as a null image of size 0 x 0, so this stops the test before any
      // pixel is looked up.
      ASSERT_EQ(written.size(), image.size());
      for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
          // Read raw, since QImage::pixel would undo the premultiplication that the blend expects
          // to find.
          const auto pixel = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x];
          EXPECT_EQ(written.pixel(x, y),
                    onWhite(pixel, format == QImage::Format_ARGB32_Premultiplied))
              << "format " << format << ", width " << width << ", at " << x << "," << y;
        }
      }
    }
  }
}

std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The PNG as libpng writes it at zlib level 1 without a row filter.
std::string throughLibpng(const QImage& image, bool premultiplied, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
               static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(image.width()) * 3);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const auto pixel = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x];
      const QRgb rgb = onWhite(pixel, premultiplied);
      row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(qRed(rgb));
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(qGreen(rgb));
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(qBlue(rgb));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the buffered tail to disk, so it must come before the file is read back.
  std::fclose(file);
  return bytesOf(path);
}

// A page-like image: rows of background, of opaque white, and of ink with
// edges of every alpha.
QImage pageLike(int width, int height, QImage::Format format) {
  QImage image(width, height, format);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      // Unsigned overflow wraps, and the seed advances on every pixel, used or not, so each run
      // builds the same image.
      seed = seed * 1103515245 + 12345;
      std::uint32_t pixel = 0;
      if (y % 5 == 1) pixel = 0xffffffff;
      if (y % 5 >= 3 && x % 40 < 12) pixel = seed | 0xff000000;
      if (y % 5 == 4 && x % 40 == 12) pixel = seed;
      if (format == QImage::Format_RGB32) pixel |= 0xff000000;
      line[x] = pixel;
    }
  }
  return image;
}

TEST(PngWriter, WritesTheBytesLibpngWritesWithTheSameSettings) {
  TempFolder folder("png-bytes");
  // Counting one filter byte per row, 100 x 54 gives 54 * 301 = 16254 bytes and 100 x 55 gives
  // 16555, either side of 16384.
  struct Case {
    int width, height;
    QImage::Format format;
  };
  // Around the 16 KB of pixel data below which libpng narrows its window,
  // pages of many compressed chunks, odd widths, and each pixel format.
  const Case cases[] = {{100, 54, QImage::Format_ARGB32},
                        {100, 55, QImage::Format_ARGB32},
                        {37, 1000, QImage::Format_ARGB32_Premultiplied},
                        {2000, 30, QImage::Format_RGB32},
                        {1224, 1584, QImage::Format_ARGB32},
                        {1190, 1684, QImage::Format_ARGB32_Premultiplied}};
  for (const Case& c : cases) {
    const QImage image = pageLike(c.width, c.height, c.format);
    const std::string ours = folder.file("ours.png");
    writePagePng(image, ours);
    const std::string expected = throughLibpng(
        image, c.format == QImage::Format_ARGB32_Premultiplied, folder.file("libpng.png"));
    // Equal pixels are not enough here: another level, filter or chunk split fails even if the
    // picture decodes the same.
    EXPECT_EQ(bytesOf(ours), expected) << c.width << " x " << c.height;
  }
}

}  // namespace
}  // namespace ardentis
