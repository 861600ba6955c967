/*
 * Turns palette-index frames into the bytes of an animated GIF. writeGif emits the header, the
 * shared colour table and the loop block, then a control block, an image descriptor and pixel data
 * for each frame. The pixels pass through lzwEncode, whose variable-width codes BitWriter packs
 * into bytes, and writeGif cuts the result into length-prefixed blocks. Frames share nothing but
 * the palette and its transparent index, since each lzwEncode call starts with a fresh table.
 */
#include "gif_writer.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace brand_pictures {

namespace {

class BitWriter {
 public:
  // Packs codes lowest bit first: 4, 1 and 5 at 3 bits each give 0x4C with one bit left over. The
  // code must fit in its bits, or it would corrupt the next one.
  void write(unsigned code, int bits) {
    buffer_ |= static_cast<std::uint32_t>(code) << count_;
    count_ += bits;
    while (count_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
      buffer_ >>= 8;
      count_ -= 8;
    }
  }
  std::vector<std::uint8_t> finish() {
    if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
    buffer_ = 0;
    count_ = 0;
    return std::move(out_);
  }

 private:
  std::vector<std::uint8_t> out_;
  std::uint32_t buffer_ = 0;
  int count_ = 0;
};

void put16(QByteArray& out, int value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>((value >> 8) & 0xFF));
}

void putByte(QByteArray& out, int value) { out.append(static_cast<char>(value & 0xFF)); }

}  // namespace

// Indices must be below 1 << minCodeSize, because the values from there on are the clear and end
// codes.
std::vector<std::uint8_t> lzwEncode(const std::vector<std::uint8_t>& indices, int minCodeSize) {
  constexpr int kMaxCode = 4095;
  const unsigned clearCode = 1u << minCodeSize;
  const unsigned endCode = clearCode + 1;
  // next[code][byte]: the code of that string followed by byte, 0 when absent.
  std::vector<std::array<std::uint16_t, 256>> next(kMaxCode + 1);
  BitWriter bits;
  int codeSize = minCodeSize + 1;
  unsigned maxCode = endCode;
  auto reset = [&] {
    for (auto& row : next) row.fill(0);
    codeSize = minCodeSize + 1;
    maxCode = endCode;
  };
  reset();
  bits.write(clearCode, codeSize);
  if (indices.empty()) {
    bits.write(endCode, codeSize);
    return bits.finish();
  }
  unsigned current = indices[0];
  for (std::size_t i = 1; i < indices.size(); ++i) {
    const std::uint8_t byte = indices[i];
    // Zero can mean absent because new strings get codes from endCode + 1 up.
    if (std::uint16_t found = next[current][byte]; found != 0) {
      current = found;
      continue;
    }
    bits.write(current, codeSize);
    next[current][byte] = static_cast<std::uint16_t>(++maxCode);
    // The reader widens its codes once its table reaches the next power of two.
    if (maxCode >= (1u << codeSize)) ++codeSize;
    // Codes may not exceed 12 bits, so the table restarts here; the clear code still goes out at
    // the old width.
    if (maxCode == kMaxCode) {
      bits.write(clearCode, codeSize);
      reset();
    }
    current = byte;
  }
  bits.write(current, codeSize);
  // The reader adds one more entry after the last code; it may widen for it.
  if (maxCode + 1 >= (1u << codeSize) && codeSize < 12) ++codeSize;
  bits.write(endCode, codeSize);
  return bits.finish();
}

QByteArray writeGif(const GifAnimation& animation) {
  if (animation.palette.empty() || animation.palette.size() > 256) {
    throw std::invalid_argument("a GIF palette holds 1 to 256 colours");
  }
  // Table sizes are powers of two: 5 colours give 3 bits and 8 entries, the spare ones filled with
  // black.
  int tableBits = 1;
  while ((1u << tableBits) < animation.palette.size()) ++tableBits;
  const int tableSize = 1 << tableBits;

  QByteArray out("GIF89a");
  put16(out, animation.width);
  put16(out, animation.height);
  putByte(out, 0x80 | ((tableBits - 1) << 4) | (tableBits - 1));  // global table, its size
  putByte(out, animation.transparentIndex);                       // background
  putByte(out, 0);                                                // square pixels
  for (int i = 0; i < tableSize; ++i) {
    const QRgb rgb = i < static_cast<int>(animation.palette.size()) ? animation.palette[i] : 0;
    putByte(out, qRed(rgb));
    putByte(out, qGreen(rgb));
    putByte(out, qBlue(rgb));
  }
  // Loop forever.
  out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
  put16(out, 0);
  putByte(out, 0);

  // GIF allows no LZW code size below 2, even for a two-colour palette.
  const int minCodeSize = std::max(2, tableBits);
  for (const GifFrame& frame : animation.frames) {
    if (frame.indices.size() != static_cast<std::size_t>(frame.width) * frame.height) {
      throw std::invalid_argument("a GIF frame needs width * height indices");
    }
    // Disposal 2 clears the frame's area, 1 leaves it in place for the next frame to draw over.
    const int disposal = frame.clearAfter ? 2 : 1;
    out.append("\x21\xF9\x04", 3);
    putByte(out, (disposal << 2) | 1);  // transparent index in use
    put16(out, frame.delayCs);
    putByte(out, animation.transparentIndex);
    putByte(out, 0);

    putByte(out, 0x2C);
    put16(out, frame.left);
    put16(out, frame.top);
    put16(out, frame.width);
    put16(out, frame.height);
    putByte(out, 0);  // no table of its own, not interlaced

    putByte(out, minCodeSize);
    const std::vector<std::uint8_t> data = lzwEncode(frame.indices, minCodeSize);
    // A block's length is one byte, so 600 bytes become blocks of 255, 255 and 90; a zero length
    // ends the image.
    for (std::size_t at = 0; at < data.size(); at += 255) {
      const std::size_t n = std::min<std::size_t>(255, data.size() - at);
      putByte(out, static_cast<int>(n));
      out.append(reinterpret_cast<const char*>(data.data() + at), static_cast<qsizetype>(n));
    }
    putByte(out, 0);
  }
  putByte(out, 0x3B);
  return out;
}

}  // namespace brand_pictures
