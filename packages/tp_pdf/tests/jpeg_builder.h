// Builds JPEG headers with EXIF and Adobe segments for the reader's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tp_pdf/pdf_data_types.h"

namespace tp_pdf::testing {

// One directory entry; count is the number of values, not of bytes, and is written as given
// without being checked against the payload.
struct ExifEntry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::vector<std::uint8_t> payload;  // already in the file's byte order
};

class Endian {
 public:
  explicit Endian(bool little) : little_(little) {}
  Bytes u16(std::initializer_list<std::uint32_t> values) const { return put(values, 2); }
  Bytes u32(std::initializer_list<std::uint32_t> values) const { return put(values, 4); }
  // Copies the bit pattern of the double and emits it byte by byte, so the result does not depend
  // on the machine's own byte order.
  Bytes f64(double v) const {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Bytes b;
    for (int i = 0; i < 8; ++i) {
      int shift = little_ ? 8 * i : 8 * (7 - i);
      b.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    return b;
  }
  bool little() const { return little_; }

 private:
  // Writes the low bytes of each value in the chosen order: 0x0112 with size 2 becomes 12 01 when
  // little-endian and 01 12 when big-endian. Higher bits are dropped.
  Bytes put(std::initializer_list<std::uint32_t> values, int size) const {
    Bytes b;
    for (auto v : values) {
      for (int i = 0; i < size; ++i) {
        int shift = little_ ? 8 * i : 8 * (size - 1 - i);
        b.push_back(static_cast<std::uint8_t>(v >> shift));
      }
    }
    return b;
  }
  bool little_;
};

// A TIFF block: IFD0 (with an ExifIFDPointer when exif is not empty), the
// EXIF IFD, then the data of values longer than 4 bytes.
inline Bytes buildTiff(bool little, std::vector<ExifEntry> ifd0,
                       const std::vector<ExifEntry>& exif) {
  Endian e(little);
  const std::uint32_t n0 = static_cast<std::uint32_t>(ifd0.size() + (exif.empty() ? 0 : 1));
  // A directory is a 2-byte count, 12 bytes per entry and a 4-byte offset of the next one. With
  // one IFD0 entry and no EXIF that is 18 bytes, so after the 8-byte header the data begins at 26.
  const std::uint32_t ifd0Size = 2 + 12 * n0 + 4;
  const std::uint32_t exifOffset = 8 + ifd0Size;
  const std::uint32_t exifSize =
      exif.empty() ? 0 : 2 + 12 * static_cast<std::uint32_t>(exif.size()) + 4;
  // Added after the size was computed, which already counts it through n0. It goes last, and the
  // other entries keep the caller's order.
  if (!exif.empty()) ifd0.push_back({34665, 4, 1, e.u32({exifOffset})});
  Bytes data;
  // Both directories share this data area; offsets count from the start of the TIFF block.
  std::uint32_t dataStart = exifOffset + exifSize;
  auto writeIfd = [&](const std::vector<ExifEntry>& entries, Bytes& out) {
    Bytes count = e.u16({static_cast<std::uint32_t>(entries.size())});
    out.insert(out.end(), count.begin(), count.end());
    for (auto& entry : entries) {
      Bytes head = e.u16({entry.tag, entry.type});
      Bytes cnt = e.u32({entry.count});
      out.insert(out.end(), head.begin(), head.end());
      out.insert(out.end(), cnt.begin(), cnt.end());
      // Types 5, 10 and 12 have 8-byte values, so they go through an offset even if a test
      // supplies a shorter payload.
      if (entry.payload.size() <= 4 && entry.type != 5 && entry.type != 10 && entry.type != 12) {
        Bytes field = entry.payload;
        // Short values sit at the start of the 4-byte field in either byte order, with zeros after
        // them.
        field.resize(4, 0);
        out.insert(out.end(), field.begin(), field.end());
      } else {
        // Must be computed before the payload is appended, as the current size of data is where
        // this payload will start.
        Bytes off = e.u32({dataStart + static_cast<std::uint32_t>(data.size())});
        out.insert(out.end(), off.begin(), off.end());
        data.insert(data.end(), entry.payload.begin(), entry.payload.end());
      }
    }
    Bytes next = e.u32({0});
    out.insert(out.end(), next.begin(), next.end());
  };
  Bytes tiff = little ? Bytes{'I', 'I'} : Bytes{'M', 'M'};
  Bytes magic = e.u16({42});
  Bytes first = e.u32({8});
  tiff.insert(tiff.end(), magic.begin(), magic.end());
  tiff.insert(tiff.end(), first.begin(), first.end());
  // The order of IFD0, EXIF and data has to match the offsets computed above.
  writeIfd(ifd0, tiff);
  if (!exif.empty()) writeIfd(exif, tiff);
  tiff.insert(tiff.end(), data.begin(), data.end());
  return tiff;
}

// The defaults describe a plain three-component image of 40 x 30; tests change only the parts they
// need.
struct JpegParts {
  int width = 40;
  int height = 30;
  int components = 3;
  std::uint8_t frameMarker = 0xC0;
  Bytes tiff;               // EXIF APP1 when not empty
  int adobeTransform = -1;  // Adobe segment when >= 0
  int fillBytes = 0;        // extra 0xFF before the frame marker
};

// Assembles a complete small file, not just the header: metadata segments, tables, frame, scan and
// end marker. Width and height are written as 16 bits.
inline Bytes buildJpeg(const JpegParts& p) {
  Bytes b = {0xFF, 0xD8};
  b.insert(b.end(), {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  if (!p.tiff.empty()) {
    // The length covers its own 2 bytes, the 6-byte EXIF signature and the block, but not the
    // marker. As it has 16 bits, the block may hold at most 65527 bytes.
    std::size_t length = 2 + 6 + p.tiff.size();
    b.insert(b.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                       static_cast<std::uint8_t>(length), 'E', 'x', 'i', 'f', 0, 0});
    b.insert(b.end(), p.tiff.begin(), p.tiff.end());
  }
  if (p.adobeTransform >= 0) {
    // Length 14 is 2 for itself, 5 for the name and 7 for the fields, of which the transform is
    // the last byte.
    b.insert(b.end(), {0xFF, 0xEE, 0x00, 0x0E, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0,
                       static_cast<std::uint8_t>(p.adobeTransform)});
  }
  // One quantisation table of ones.
  b.insert(b.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
  b.insert(b.end(), 64, 1);
  // JPEG lets any number of 0xFF bytes precede a marker, so a reader has to skip them.
  for (int i = 0; i < p.fillBytes; ++i) b.push_back(0xFF);
  // The frame length grows by 3 per component: 17 for three components.
  b.insert(b.end(), {0xFF, p.frameMarker, 0x00, static_cast<std::uint8_t>(8 + 3 * p.components), 8,
                     static_cast<std::uint8_t>(p.height >> 8), static_cast<std::uint8_t>(p.height),
                     static_cast<std::uint8_t>(p.width >> 8), static_cast<std::uint8_t>(p.width),
                     static_cast<std::uint8_t>(p.components)});
  for (int c = 0; c < p.components; ++c) {
    // Sampling 0x11 gives each component one block per 8 x 8 area, which the block count below
    // relies on.
    b.insert(b.end(), {static_cast<std::uint8_t>(c + 1), 0x11, 0});
  }
  // Huffman tables with a single one-bit code each: DC category 0, AC end of block.
  for (std::uint8_t table : {0x00, 0x10}) {
    // Length 20 is 2 for itself, 1 for the table's class and number, 16 code counts and 1 symbol.
    // The final 1 here is the first count, the 15 zeros are the others, and the last byte is the
    // symbol.
    b.insert(b.end(), {0xFF, 0xC4, 0x00, 0x14, table, 1});
    b.insert(b.end(), 15, 0);
    b.push_back(0);
  }
  b.insert(b.end(), {0xFF, 0xDA, 0x00, static_cast<std::uint8_t>(6 + 2 * p.components),
                     static_cast<std::uint8_t>(p.components)});
  // Each component uses DC table 0 and AC table 0, the two just written.
  for (int c = 0; c < p.components; ++c) b.insert(b.end(), {static_cast<std::uint8_t>(c + 1), 0});
  b.insert(b.end(), {0, 63, 0});
  // Every block is "0" (DC difference 0) and "0" (end of block): a flat
  // mid-grey image; the last byte is padded with ones.
  const std::size_t blocks =
      static_cast<std::size_t>((p.width + 7) / 8) * ((p.height + 7) / 8) * p.components;
  const std::size_t bits = 2 * blocks;
  b.insert(b.end(), bits / 8, 0);
  // Puts the remaining zero bits at the top and ones below: an 8 x 8 image with three components
  // has 6 bits, giving 0x03.
  if (bits % 8) b.push_back(static_cast<std::uint8_t>(0xFF >> (bits % 8)));
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

}  // namespace tp_pdf::testing
