#include "page_images/png_writer.h"

#include <png.h>

#include <QImage>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <system_error>
#include <vector>

#include "page_images/page_image_problem.h"
#include "pkg_core/file_output.h"

namespace ardentis {
namespace {

// Measured on rendered document pages (1224 x 1584): zlib level 1 without a
// row filter takes about 13 ms, the Up filter twice that, the toolkit's own
// writer about 120 ms; text pages stay small without filtering.
constexpr int kZlibLevel = 1;
constexpr int kFilter = PNG_FILTER_NONE;

// What stopped a write: the system's message, or libpng's own.
struct PngSink {
  pkg_core::FileOutput* out;
  std::string message;
};

std::string outOfMemory() { return std::strerror(ENOMEM); }

void onPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  if (sink->message.empty()) sink->message = message ? message : "PNG error";
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// No exception may cross libpng's C frames: a failed write is noted and
// turned into a libpng error.
void onPngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    sink->out->write(std::span<const std::uint8_t>(data, length));
  } catch (const std::system_error& e) {
    sink->message = e.code().message();
    failed = true;
  } catch (const std::exception& e) {
    sink->message = e.what();
    failed = true;
  }
  // Outside the handler: the jump must not leave a live exception behind.
  if (failed) png_error(png, "write failed");
}

void onPngFlush(png_structp) {}

png_bytep rgbOnWhite(std::uint32_t pixel, bool premultiplied, png_bytep out) {
  unsigned a = pixel >> 24;
  unsigned r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
  if (a == 0) {
    r = g = b = 255;  // the page's background
  } else if (a != 255) {
    if (!premultiplied) {
      r = r * a / 255;
      g = g * a / 255;
      b = b * a / 255;
    }
    r += 255 - a;
    g += 255 - a;
    b += 255 - a;
  }
  *out++ = static_cast<png_byte>(r);
  *out++ = static_cast<png_byte>(g);
  *out++ = static_cast<png_byte>(b);
  return out;
}

// One row of ARGB pixels as RGB on white. Most of a page is background
// (alpha 0, or opaque white) or opaque, so eight pixels that are all one or
// the other take a short way.
void toRgbOnWhite(const std::uint32_t* source, int width, bool premultiplied, png_bytep out) {
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    std::uint32_t any = 0, all = ~0u;
    for (int i = 0; i < 8; ++i) {
      any |= source[x + i];
      all &= source[x + i];
    }
    // Background (alpha 0) and opaque white both give white.
    if ((any >> 24) == 0 || all == ~0u) {
      std::memset(out, 0xff, 24);
      out += 24;
    } else if ((all >> 24) == 0xff) {
      for (int i = 0; i < 8; ++i) {
        const std::uint32_t pixel = source[x + i];
        out[0] = static_cast<png_byte>(pixel >> 16);
        out[1] = static_cast<png_byte>(pixel >> 8);
        out[2] = static_cast<png_byte>(pixel);
        out += 3;
      }
    } else {
      for (int i = 0; i < 8; ++i) out = rgbOnWhite(source[x + i], premultiplied, out);
    }
  }
  for (; x < width; ++x) out = rgbOnWhite(source[x], premultiplied, out);
}

// Kept apart from writePagePng so no C++ object with a destructor lives in
// the frame that setjmp returns to.
bool encode(PngSink& sink, const QImage& image) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onPngError, onPngWarning);
  if (!png) {
    sink.message = outOfMemory();
    return false;
  }
  png_infop info = png_create_info_struct(png);
  const int width = image.width();
  const int height = image.height();
  png_bytep row = static_cast<png_bytep>(std::malloc(static_cast<std::size_t>(width) * 3));
  if (!info || !row) {
    std::free(row);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    sink.message = outOfMemory();
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    std::free(row);
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, onPngWrite, onPngFlush);
  png_set_compression_level(png, kZlibLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kFilter);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
  for (int y = 0; y < height; ++y) {
    toRgbOnWhite(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)), width,
                 premultiplied, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  std::free(row);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void writePagePng(const QImage& source, const std::string& path) {
  if (source.isNull() || source.width() <= 0 || source.height() <= 0) {
    throw PageImageFailure(PageImageProblemKind::noImage);
  }
  QImage converted;
  const QImage* image = &source;
  if (source.format() != QImage::Format_ARGB32 &&
      source.format() != QImage::Format_ARGB32_Premultiplied &&
      source.format() != QImage::Format_RGB32) {
    converted = source.convertToFormat(QImage::Format_ARGB32);
    image = &converted;
  }
  auto notWritten = [&](std::string why) {
    return PageImageFailure(PageImageProblemKind::imageNotWritten, {}, std::move(why), path);
  };
  try {
    // Scratch files: private, and not synced to the disk.
    pkg_core::FileOutput out(path, 0600, false);
    PngSink sink{&out, {}};
    if (!encode(sink, *image)) throw notWritten(sink.message);
    out.commit();
  } catch (const std::system_error& e) {
    throw notWritten(e.code().message());
  }
}

}  // namespace ardentis
