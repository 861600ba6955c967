// PNG decoding through libpng's classic API: palette, grey and tRNS expanded,
// 16-bit scaled to 8, no gamma. Errors longjmp back here; every C++ object
// that lives across setjmp is declared before it.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "tp_pdf/pdf_image.h"

namespace tp_pdf {

namespace {

struct MemoryInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (length > in->size - in->offset) png_error(png, "read past the end of the data");
  std::memcpy(out, in->data + in->offset, length);
  in->offset += length;
}

void silentWarning(png_structp, png_const_charp) {}

void failOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

class PngReader {
 public:
  PngReader() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failOnError, silentWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngReader() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  bool ok() const { return png_ && info_; }
  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

bool hasSignature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

void setLimits(png_structp png, const PdfDecodeLimits& limits) {
  png_set_user_limits(png, limits.maxDimension, limits.maxDimension);
  png_set_chunk_cache_max(png, 1000);
  png_set_chunk_malloc_max(png, 8u << 20);
  // The planes need no ancillary chunk but tRNS (always read): left unread,
  // a few KB of compressed text or profile never inflate to megabytes.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

bool withinLimits(png_uint_32 w, png_uint_32 h, const PdfDecodeLimits& limits) {
  return w > 0 && h > 0 && w <= limits.maxDimension && h <= limits.maxDimension &&
         std::uint64_t{w} * h <= limits.maxPixels;
}

// Deflate gives at most 1032 bytes for each byte it reads (a 258-byte match
// in two bits), so the image data present bounds what the image decodes to.
constexpr std::uint64_t kMaxInflateRatio = 1032;

std::uint32_t bigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Bytes of IDAT data in the file, counting a cut chunk only as far as it goes.
std::uint64_t imageDataPresent(std::span<const std::uint8_t> bytes) {
  std::uint64_t total = 0;
  std::size_t at = 8;
  while (bytes.size() - at >= 8) {
    const std::uint8_t* head = bytes.data() + at;
    const std::uint64_t length = bigEndian32(head);
    at += 8;
    const std::size_t present =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes.size() - at));
    if (std::memcmp(head + 4, "IDAT", 4) == 0) total += present;
    if (std::memcmp(head + 4, "IEND", 4) == 0 || present < length) break;
    at += present;
    if (bytes.size() - at < 4) break;
    at += 4;  // CRC
  }
  return total;
}

// A file whose image data cannot inflate to the pixels it declares is
// refused before any plane is sized, so a few bytes never cost the memory of
// the size they claim.
bool dataCanFill(png_structp png, png_infop info, std::span<const std::uint8_t> bytes) {
  const std::uint64_t bits = std::uint64_t{png_get_image_width(png, info)} *
                             png_get_image_height(png, info) * png_get_channels(png, info) *
                             png_get_bit_depth(png, info);
  return imageDataPresent(bytes) * kMaxInflateRatio >= bits / 8;
}

}  // namespace

PdfImageFormat guessImageFormat(std::span<const std::uint8_t> bytes) {
  if (hasSignature(bytes)) return PdfImageFormat::png;
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    return PdfImageFormat::jpeg;
  }
  return PdfImageFormat::unknown;
}

namespace {

// Only plain locals live in the functions that call setjmp; the results go
// to objects owned by the caller, so a longjmp skips no destructor.
bool readHeaderInto(png_structp png, png_infop info, MemoryInput* input,
                    const PdfDecodeLimits* limits, PngHeader* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  setLimits(png, *limits);
  png_set_read_fn(png, input, readFromMemory);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info);
  png_uint_32 h = png_get_image_height(png, info);
  if (!withinLimits(w, h, *limits)) return false;
  header->width = static_cast<int>(w);
  header->height = static_cast<int>(h);
  return true;
}

void splitRow(const std::uint8_t* rgba, std::size_t y, PngPlanes* planes) {
  const std::size_t w = static_cast<std::size_t>(planes->width);
  std::uint8_t* rgb = planes->rgb.data() + y * w * 3;
  std::uint8_t* alpha = planes->alpha.data() + y * w;
  for (std::size_t x = 0; x < w; ++x) {
    rgb[3 * x] = rgba[4 * x];
    rgb[3 * x + 1] = rgba[4 * x + 1];
    rgb[3 * x + 2] = rgba[4 * x + 2];
    alpha[x] = rgba[4 * x + 3];
  }
}

void joinRow(const PngPlanes& planes, std::size_t y, std::uint8_t* rgba) {
  const std::size_t w = static_cast<std::size_t>(planes.width);
  const std::uint8_t* rgb = planes.rgb.data() + y * w * 3;
  const std::uint8_t* alpha = planes.alpha.data() + y * w;
  for (std::size_t x = 0; x < w; ++x) {
    rgba[4 * x] = rgb[3 * x];
    rgba[4 * x + 1] = rgb[3 * x + 1];
    rgba[4 * x + 2] = rgb[3 * x + 2];
    rgba[4 * x + 3] = alpha[x];
  }
}

struct DecodeBuffers {
  PngPlanes* planes;
  Bytes row;
};

// 8-bit RGB without transparency, not interlaced: the rows go straight into
// the colour plane, the image is opaque.
bool isPlainRgb(png_structp png, png_infop info) {
  return png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB &&
         png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
         png_get_valid(png, info, PNG_INFO_tRNS) == 0;
}

bool decodeInto(png_structp png, png_infop info, MemoryInput* input, const PdfDecodeLimits* limits,
                DecodeBuffers* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  setLimits(png, *limits);
  png_set_read_fn(png, input, readFromMemory);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info);
  png_uint_32 h = png_get_image_height(png, info);
  if (!withinLimits(w, h, *limits)) return false;
  if (!dataCanFill(png, info, {input->data, input->size})) return false;

  PngPlanes& planes = *out->planes;
  const std::size_t pixels = std::size_t{w} * h;
  const std::size_t width = w;
  planes.width = static_cast<int>(w);
  planes.height = static_cast<int>(h);
  // The planes' memory is reserved, and taken only as rows arrive.
  planes.rgb.clear();
  planes.alpha.clear();
  planes.rgb.reserve(pixels * 3);
  planes.alpha.reserve(pixels);
  if (isPlainRgb(png, info)) {
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != width * 3) return false;
    for (std::size_t y = 0; y < h; ++y) {
      planes.rgb.resize((y + 1) * width * 3);
      png_read_row(png, planes.rgb.data() + y * width * 3, nullptr);
    }
    planes.alpha.assign(pixels, std::uint8_t{0xFF});
    png_read_end(png, nullptr);
    return true;
  }

  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != width * 4) return false;
  out->row.resize(width * 4);

  if (passes > 1) {
    // Each pass fills in some pixels of some rows: a row is put together from
    // the planes, the pass writes its pixels into it, and it goes back. So an
    // interlaced image needs no whole RGBA copy beside its planes.
    planes.rgb.resize(pixels * 3);
    planes.alpha.resize(pixels);
    for (int pass = 0; pass < passes; ++pass) {
      const bool passHasColumns = PNG_PASS_COLS(w, pass) > 0;
      for (std::size_t y = 0; y < h; ++y) {
        const bool inPass = passHasColumns && PNG_ROW_IN_INTERLACE_PASS(y, pass);
        if (inPass) joinRow(planes, y, out->row.data());
        png_read_row(png, out->row.data(), nullptr);
        if (inPass) splitRow(out->row.data(), y, &planes);
      }
    }
  } else {
    for (std::size_t y = 0; y < h; ++y) {
      png_read_row(png, out->row.data(), nullptr);
      planes.rgb.resize((y + 1) * width * 3);
      planes.alpha.resize((y + 1) * width);
      splitRow(out->row.data(), y, &planes);
    }
  }
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

std::optional<PngHeader> readPngHeader(std::span<const std::uint8_t> bytes,
                                       const PdfDecodeLimits& limits) {
  if (!hasSignature(bytes)) return std::nullopt;
  PngReader reader;
  if (!reader.ok()) return std::nullopt;
  MemoryInput input{bytes.data(), bytes.size(), 0};
  PngHeader header;
  if (!readHeaderInto(reader.png(), reader.info(), &input, &limits, &header)) return std::nullopt;
  return header;
}

bool decodePngInto(std::span<const std::uint8_t> bytes, PngPlanes& planes,
                   const PdfDecodeLimits& limits) {
  if (!hasSignature(bytes)) return false;
  PngReader reader;
  if (!reader.ok()) return false;
  MemoryInput input{bytes.data(), bytes.size(), 0};
  DecodeBuffers buffers{&planes, {}};
  return decodeInto(reader.png(), reader.info(), &input, &limits, &buffers);
}

std::optional<PngPlanes> decodePng(std::span<const std::uint8_t> bytes,
                                   const PdfDecodeLimits& limits) {
  PngPlanes planes;
  if (!decodePngInto(bytes, planes, limits)) return std::nullopt;
  return planes;
}

std::string PdfRasterBase::toString() const {
  return "Image " + std::to_string(width) + "x" + std::to_string(height) + " " +
         std::to_string(static_cast<std::int64_t>(width) * height * 4) + " bytes";
}

}  // namespace tp_pdf
