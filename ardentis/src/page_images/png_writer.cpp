#include "page_images/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <QImage>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <system_error>
#include <vector>

#include "page_images/page_image_failure.h"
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

// One row of ARGB pixels as RGB on white; answers whether it is all white.
// Most of a page is background (alpha 0, or opaque white) or opaque, so eight
// pixels that are all one or the other take a short way.
bool toRgbOnWhite(const std::uint32_t* source, int width, bool premultiplied, png_bytep out) {
  bool white = true;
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
      continue;
    }
    white = false;
    if ((all >> 24) == 0xff) {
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
  for (; x < width; ++x) {
    white = white && ((source[x] >> 24) == 0 || source[x] == ~0u);
    out = rgbOnWhite(source[x], premultiplied, out);
  }
  return white;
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

// The same PNG as libpng writes with the settings above, made here: zlib's
// checksum of the pixels is worked out per row, and a white row (most rows
// of a page) costs nothing for it. libpng narrows the compression window
// for images of at most 16 KB of pixel data, so those stay with it.
constexpr std::size_t kOwnFrom = 16384;
// libpng's chunk of compressed data.
constexpr std::size_t kIdatSize = 8192;

class OwnPngWriter {
 public:
  explicit OwnPngWriter(pkg_core::FileOutput& out) : out_(out) {}
  ~OwnPngWriter() {
    if (started_) deflateEnd(&stream_);
  }

  bool write(const QImage& image, std::string& message) {
    const int width = image.width();
    const int height = image.height();
    if (deflateInit2(&stream_, kZlibLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      message = outOfMemory();
      return false;
    }
    started_ = true;
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out_.write(kSignature);
    std::array<std::uint8_t, 13> header{};
    putBigEndian(header.data(), static_cast<std::uint32_t>(width));
    putBigEndian(header.data() + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB; compression, filter and interlace stay 0
    chunk("IHDR", header);
    // Deflate with a 32 KB window at level 1, as the zlib header says.
    idat_.assign({0x78, 0x01});
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3 + 1;
    std::vector<std::uint8_t> row(rowBytes, 0);  // row[0]: no filter
    const uLong whiteAdler = whiteRowAdler(rowBytes);
    std::uint32_t adler = static_cast<std::uint32_t>(adler32(0, nullptr, 0));
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    for (int y = 0; y < height; ++y) {
      const bool white =
          toRgbOnWhite(reinterpret_cast<const std::uint32_t*>(image.constScanLine(y)), width,
                       premultiplied, row.data() + 1);
      adler = static_cast<std::uint32_t>(
          white ? adler32_combine(adler, whiteAdler, static_cast<z_off_t>(rowBytes))
                : adler32(adler, row.data(), static_cast<uInt>(rowBytes)));
      if (!compress(row.data(), rowBytes, Z_NO_FLUSH, message)) return false;
    }
    if (!compress(nullptr, 0, Z_FINISH, message)) return false;
    std::array<std::uint8_t, 4> trailer{};
    putBigEndian(trailer.data(), adler);
    idat_.insert(idat_.end(), trailer.begin(), trailer.end());
    while (!idat_.empty()) flushIdat(std::min(idat_.size(), kIdatSize));
    chunk("IEND", {});
    return true;
  }

 private:
  static void putBigEndian(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
  }

  static uLong whiteRowAdler(std::size_t rowBytes) {
    std::vector<std::uint8_t> row(rowBytes, 0xff);
    row[0] = 0;
    return adler32(adler32(0, nullptr, 0), row.data(), static_cast<uInt>(rowBytes));
  }

  bool compress(const std::uint8_t* data, std::size_t size, int flush, std::string& message) {
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    std::array<std::uint8_t, kIdatSize> buffer;
    for (;;) {
      stream_.next_out = buffer.data();
      stream_.avail_out = static_cast<uInt>(buffer.size());
      const int result = deflate(&stream_, flush);
      if (result == Z_STREAM_ERROR) {
        message = stream_.msg ? stream_.msg : outOfMemory();
        return false;
      }
      idat_.insert(idat_.end(), buffer.data(), stream_.next_out);
      while (idat_.size() > kIdatSize) flushIdat(kIdatSize);
      if (flush == Z_FINISH ? result == Z_STREAM_END
                            : stream_.avail_in == 0 && stream_.avail_out != 0) {
        return true;
      }
    }
  }

  // Writes the first `size` bytes waiting as one IDAT chunk.
  void flushIdat(std::size_t size) {
    chunk("IDAT", std::span<const std::uint8_t>(idat_.data(), size));
    idat_.erase(idat_.begin(), idat_.begin() + static_cast<std::ptrdiff_t>(size));
  }

  void chunk(const char (&type)[5], std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, 8> head{};
    putBigEndian(head.data(), static_cast<std::uint32_t>(data.size()));
    std::memcpy(head.data() + 4, type, 4);
    uLong crc = crc32(0, head.data() + 4, 4);
    // No data, no pointer: zlib would take that for a fresh start.
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    std::array<std::uint8_t, 4> tail{};
    putBigEndian(tail.data(), static_cast<std::uint32_t>(crc));
    out_.write(head);
    out_.write(data);
    out_.write(tail);
  }

  pkg_core::FileOutput& out_;
  z_stream stream_{};
  bool started_ = false;
  std::vector<std::uint8_t> idat_;  // compressed data not yet in a chunk
};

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
    const std::size_t pixelBytes = (static_cast<std::size_t>(image->width()) * 3 + 1) *
                                   static_cast<std::size_t>(image->height());
    if (pixelBytes > kOwnFrom) {
      OwnPngWriter writer(out);
      std::string message;
      if (!writer.write(*image, message)) throw notWritten(message);
    } else {
      PngSink sink{&out, {}};
      if (!encode(sink, *image)) throw notWritten(sink.message);
    }
    out.commit();
  } catch (const std::system_error& e) {
    throw notWritten(e.code().message());
  }
}

}  // namespace ardentis
