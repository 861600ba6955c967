// JPEG header scan and EXIF reader. Every read goes through Reader, which
// throws PdfRangeError instead of reading past the end.
#include <bit>
#include <cstring>
#include <sstream>

#include "tp_pdf/pdf_image.h"

namespace tp_pdf {

namespace {

// View over bytes owned by someone else, so the source must outlive it. The flag sets the byte
// order of the multi-byte reads: JPEG segment fields are big-endian, the default, while an EXIF
// block states its own order and gets a second Reader.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, bool littleEndian = false)
      : bytes_(bytes), little_(littleEndian) {}

  std::size_t size() const { return bytes_.size(); }
  void require(std::uint64_t offset, std::uint64_t length) const {
    // Written as a subtraction because offset + length could wrap around. The first test keeps
    // size - offset from going below zero. With 10 bytes, offset 8 and length 4 fail since 4 > 2,
    // while offset 10 with length 0 passes.
    if (offset > bytes_.size() || length > bytes_.size() - offset) {
      throw PdfRangeError("Index out of range: " + std::to_string(offset) + "+" +
                          std::to_string(length) + " of " + std::to_string(bytes_.size()));
    }
  }
  std::uint8_t u8(std::uint64_t o) const {
    require(o, 1);
    return bytes_[o];
  }
  std::uint16_t u16(std::uint64_t o) const {
    require(o, 2);
    return little_ ? static_cast<std::uint16_t>(bytes_[o] | bytes_[o + 1] << 8)
                   : static_cast<std::uint16_t>(bytes_[o] << 8 | bytes_[o + 1]);
  }
  std::uint32_t u32(std::uint64_t o) const {
    require(o, 4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      // Takes the most significant byte first in either order, so the same shift builds the value:
      // 2A 00 00 00 read as little-endian gives 42.
      std::uint32_t b = bytes_[o + (little_ ? 3 - i : i)];
      v = v << 8 | b;
    }
    return v;
  }
  std::uint64_t u64(std::uint64_t o) const {
    require(o, 8);
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) {
      std::uint64_t b = bytes_[o + (little_ ? 7 - i : i)];
      v = v << 8 | b;
    }
    return v;
  }
  // Returns a view of the same bytes, not a copy.
  std::span<const std::uint8_t> slice(std::uint64_t o, std::uint64_t length) const {
    require(o, length);
    return bytes_.subspan(o, length);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  bool little_;
};

// UTF-8 with malformed sequences replaced by U+FFFD.
std::string decodeUtf8(std::span<const std::uint8_t> b, bool* malformed) {
  std::string out;
  std::size_t i = 0;
  while (i < b.size()) {
    std::uint8_t c = b[i];
    // The lead byte's top bits give the sequence length: 0xC3 >> 5 is 6, so two bytes.
    // Continuation bytes and other impossible leads give 0 and count as malformed.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = len > 0 && i + len <= b.size();
    for (int k = 1; ok && k < len; ++k) ok = (b[i + k] & 0xC0) == 0x80;
    if (ok && len > 1) {
      // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
      // for four. C3 A9 becomes 3 << 6 | 0x29, which is 0xE9.
      std::uint32_t cp = c & (0x7F >> len);
      for (int k = 1; k < len; ++k) cp = cp << 6 | (b[i + k] & 0x3F);
      static const std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
      // Refuses overlong forms, values beyond Unicode and surrogates. C0 80 decodes to 0, below
      // the two-byte minimum of 0x80.
      ok = cp >= kMin[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (ok) {
      out.append(reinterpret_cast<const char*>(&b[i]), len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      if (malformed) *malformed = true;
      // Steps over one byte only, so what follows is judged afresh. E2 82 cut off at the end
      // yields two replacement characters.
      ++i;
    }
  }
  return out;
}

std::string decodeUtf8Lenient(std::span<const std::uint8_t> b) { return decodeUtf8(b, nullptr); }

// Uses the flag instead of searching the output for U+FFFD, because well-formed input may hold
// that character itself.
bool isStrictUtf8(std::span<const std::uint8_t> b) {
  bool malformed = false;
  decodeUtf8(b, &malformed);
  return !malformed;
}

struct TagEntry {
  int number;
  PdfExifTag tag;
};

// Searched from the front by number and by tag, so its order carries no meaning as long as numbers
// and tags stay unique. Directory entries whose number is absent here are skipped unread.
constexpr TagEntry kTagTable[] = {
    {36864, PdfExifTag::ExifVersion},
    {40960, PdfExifTag::FlashpixVersion},
    {40961, PdfExifTag::ColorSpace},
    {40962, PdfExifTag::PixelXDimension},
    {40963, PdfExifTag::PixelYDimension},
    {37121, PdfExifTag::ComponentsConfiguration},
    {37122, PdfExifTag::CompressedBitsPerPixel},
    {37500, PdfExifTag::MakerNote},
    {37510, PdfExifTag::UserComment},
    {40964, PdfExifTag::RelatedSoundFile},
    {36867, PdfExifTag::DateTimeOriginal},
    {36868, PdfExifTag::DateTimeDigitized},
    {37520, PdfExifTag::SubsecTime},
    {37521, PdfExifTag::SubsecTimeOriginal},
    {37522, PdfExifTag::SubsecTimeDigitized},
    {33434, PdfExifTag::ExposureTime},
    {33437, PdfExifTag::FNumber},
    {34850, PdfExifTag::ExposureProgram},
    {34852, PdfExifTag::SpectralSensitivity},
    {34855, PdfExifTag::ISOSpeedRatings},
    {34856, PdfExifTag::OECF},
    {37377, PdfExifTag::ShutterSpeedValue},
    {37378, PdfExifTag::ApertureValue},
    {37379, PdfExifTag::BrightnessValue},
    {37380, PdfExifTag::ExposureBias},
    {37381, PdfExifTag::MaxApertureValue},
    {37382, PdfExifTag::SubjectDistance},
    {37383, PdfExifTag::MeteringMode},
    {37384, PdfExifTag::LightSource},
    {37385, PdfExifTag::Flash},
    {37396, PdfExifTag::SubjectArea},
    {37386, PdfExifTag::FocalLength},
    {41483, PdfExifTag::FlashEnergy},
    {41484, PdfExifTag::SpatialFrequencyResponse},
    {41486, PdfExifTag::FocalPlaneXResolution},
    {41487, PdfExifTag::FocalPlaneYResolution},
    {41488, PdfExifTag::FocalPlaneResolutionUnit},
    {41492, PdfExifTag::SubjectLocation},
    {41493, PdfExifTag::ExposureIndex},
    {41495, PdfExifTag::SensingMethod},
    {41728, PdfExifTag::FileSource},
    {41729, PdfExifTag::SceneType},
    {41730, PdfExifTag::CFAPattern},
    {41985, PdfExifTag::CustomRendered},
    {41986, PdfExifTag::ExposureMode},
    {41987, PdfExifTag::WhiteBalance},
    {41988, PdfExifTag::DigitalZoomRation},
    {41989, PdfExifTag::FocalLengthIn35mmFilm},
    {41990, PdfExifTag::SceneCaptureType},
    {41991, PdfExifTag::GainControl},
    {41992, PdfExifTag::Contrast},
    {41993, PdfExifTag::Saturation},
    {41994, PdfExifTag::Sharpness},
    {41995, PdfExifTag::DeviceSettingDescription},
    {41996, PdfExifTag::SubjectDistanceRange},
    {40965, PdfExifTag::InteroperabilityIFDPointer},
    {42016, PdfExifTag::ImageUniqueID},
    {256, PdfExifTag::ImageWidth},
    {257, PdfExifTag::ImageHeight},
    {34665, PdfExifTag::ExifIFDPointer},
    {34853, PdfExifTag::GPSInfoIFDPointer},
    {258, PdfExifTag::BitsPerSample},
    {259, PdfExifTag::Compression},
    {262, PdfExifTag::PhotometricInterpretation},
    {274, PdfExifTag::Orientation},
    {277, PdfExifTag::SamplesPerPixel},
    {284, PdfExifTag::PlanarConfiguration},
    {530, PdfExifTag::YCbCrSubSampling},
    {531, PdfExifTag::YCbCrPositioning},
    {282, PdfExifTag::XResolution},
    {283, PdfExifTag::YResolution},
    {296, PdfExifTag::ResolutionUnit},
    {273, PdfExifTag::StripOffsets},
    {278, PdfExifTag::RowsPerStrip},
    {279, PdfExifTag::StripByteCounts},
    {513, PdfExifTag::JPEGInterchangeFormat},
    {514, PdfExifTag::JPEGInterchangeFormatLength},
    {301, PdfExifTag::TransferFunction},
    {318, PdfExifTag::WhitePoint},
    {319, PdfExifTag::PrimaryChromaticities},
    {529, PdfExifTag::YCbCrCoefficients},
    {532, PdfExifTag::ReferenceBlackWhite},
    {306, PdfExifTag::DateTime},
    {270, PdfExifTag::ImageDescription},
    {271, PdfExifTag::Make},
    {272, PdfExifTag::Model},
    {305, PdfExifTag::Software},
    {315, PdfExifTag::Artist},
    {33432, PdfExifTag::Copyright},
};

// Indexed by the enum's numeric value, so unlike kTagTable the order must match the declaration of
// PdfExifTag, with one name for each tag.
const char* kTagNames[] = {"ExifVersion",
                           "FlashpixVersion",
                           "ColorSpace",
                           "PixelXDimension",
                           "PixelYDimension",
                           "ComponentsConfiguration",
                           "CompressedBitsPerPixel",
                           "MakerNote",
                           "UserComment",
                           "RelatedSoundFile",
                           "DateTimeOriginal",
                           "DateTimeDigitized",
                           "SubsecTime",
                           "SubsecTimeOriginal",
                           "SubsecTimeDigitized",
                           "ExposureTime",
                           "FNumber",
                           "ExposureProgram",
                           "SpectralSensitivity",
                           "ISOSpeedRatings",
                           "OECF",
                           "ShutterSpeedValue",
                           "ApertureValue",
                           "BrightnessValue",
                           "ExposureBias",
                           "MaxApertureValue",
                           "SubjectDistance",
                           "MeteringMode",
                           "LightSource",
                           "Flash",
                           "SubjectArea",
                           "FocalLength",
                           "FlashEnergy",
                           "SpatialFrequencyResponse",
                           "FocalPlaneXResolution",
                           "FocalPlaneYResolution",
                           "FocalPlaneResolutionUnit",
                           "SubjectLocation",
                           "ExposureIndex",
                           "SensingMethod",
                           "FileSource",
                           "SceneType",
                           "CFAPattern",
                           "CustomRendered",
                           "ExposureMode",
                           "WhiteBalance",
                           "DigitalZoomRation",
                           "FocalLengthIn35mmFilm",
                           "SceneCaptureType",
                           "GainControl",
                           "Contrast",
                           "Saturation",
                           "Sharpness",
                           "DeviceSettingDescription",
                           "SubjectDistanceRange",
                           "InteroperabilityIFDPointer",
                           "ImageUniqueID",
                           "ImageWidth",
                           "ImageHeight",
                           "ExifIFDPointer",
                           "GPSInfoIFDPointer",
                           "BitsPerSample",
                           "Compression",
                           "PhotometricInterpretation",
                           "Orientation",
                           "SamplesPerPixel",
                           "PlanarConfiguration",
                           "YCbCrSubSampling",
                           "YCbCrPositioning",
                           "XResolution",
                           "YResolution",
                           "ResolutionUnit",
                           "StripOffsets",
                           "RowsPerStrip",
                           "StripByteCounts",
                           "JPEGInterchangeFormat",
                           "JPEGInterchangeFormatLength",
                           "TransferFunction",
                           "WhitePoint",
                           "PrimaryChromaticities",
                           "YCbCrCoefficients",
                           "ReferenceBlackWhite",
                           "DateTime",
                           "ImageDescription",
                           "Make",
                           "Model",
                           "Software",
                           "Artist",
                           "Copyright"};

const TagEntry* findTag(int number) {
  for (auto& e : kTagTable) {
    if (e.number == number) return &e;
  }
  return nullptr;
}

using Tags = std::map<PdfExifTag, PdfExifValue>;

// What the values of one EXIF read may still take, in bytes of the file.
// Values may point at the same bytes, so each list being in range does not
// bound them together: the file's size does.
class ValueBudget {
 public:
  // One budget serves both directories of a read. With 1000 bytes, entries that all point at the
  // same 400 bytes pass twice, and the third throws because only 200 are left.
  explicit ValueBudget(std::uint64_t bytes) : left_(bytes) {}
  void take(std::uint64_t bytes) {
    // Compared before subtracting, since left_ is unsigned and would wrap to a huge allowance.
    if (bytes > left_) throw PdfException("The EXIF values take more bytes than the file holds");
    left_ -= bytes;
  }

 private:
  std::uint64_t left_;
};

// Decodes one 12-byte directory entry: tag number at 0, type at 2, count at 4, and at 8 a
// four-byte field. That field holds the value itself if it fits, otherwise its offset. A count of
// 1 gives a single number or rational for the numeric types, other counts a list, so callers must
// test which alternative they got.
PdfExifValue readValue(const Reader& r, std::uint64_t t, std::uint64_t entry, ValueBudget& budget) {
  const int type = r.u16(entry + 2);
  const std::uint64_t count = r.u32(entry + 4);
  const std::uint64_t field = entry + 8;
  // Offsets in EXIF count from the start of the TIFF header, not of the file: with t at 12, a
  // field holding 26 means byte 38.
  auto at = [&]() { return t + r.u32(field); };
  // Lists are bounds-checked and charged before anything is allocated.
  auto listAt = [&](std::uint64_t start, std::uint64_t size) {
    // The product cannot overflow: count comes from 32 bits, size is at most 8, and the arithmetic
    // is 64-bit.
    if (count > 0) r.require(start, count * size);  // an empty list reads nothing
    budget.take(count * size);
    return start;
  };
  auto sliceAt = [&](std::uint64_t start, std::uint64_t length) {
    auto s = r.slice(start, length);
    budget.take(length);
    return s;
  };
  switch (type) {
    case 1:
    case 7: {
      if (count == 1) return std::int64_t{r.u8(field)};
      // Up to four bytes sit in the field itself; from five on the field is an offset.
      std::uint64_t start = count <= 4 ? field : at();
      if (count == 0) return std::vector<std::uint8_t>{};
      auto s = sliceAt(start, count);
      return std::vector<std::uint8_t>(s.begin(), s.end());
    }
    case 2: {
      // The count includes the closing NUL, which is dropped without being looked at. "ABC" has
      // count 4 and length 3. Zero is handled apart because count - 1 would wrap. Whether the text
      // is inline depends on count, not on length.
      std::uint64_t length = count == 0 ? 0 : count - 1;
      std::uint64_t start = count <= 4 ? field : at();
      return decodeUtf8Lenient(sliceAt(start, length));
    }
    case 3: {
      if (count == 1) return std::int64_t{r.u16(field)};
      // Two 16-bit values fill the four-byte field; three or more are stored elsewhere.
      std::uint64_t start = listAt(count <= 2 ? field : at(), 2);
      std::vector<std::int64_t> list(count);
      for (std::uint64_t i = 0; i < count; ++i) list[i] = r.u16(start + 2 * i);
      return list;
    }
    case 4:
    case 9: {
      // Both types share the unsigned read, and type 9 then reinterprets the sign: FFFFFFFF is -1
      // for type 9 and 4294967295 for type 4.
      auto conv = [&](std::uint64_t o) -> std::int64_t {
        std::uint32_t v = r.u32(o);
        return type == 9 ? std::int64_t{static_cast<std::int32_t>(v)} : std::int64_t{v};
      };
      if (count == 1) return conv(field);
      std::uint64_t start = listAt(at(), 4);
      std::vector<std::int64_t> list(count);
      for (std::uint64_t i = 0; i < count; ++i) list[i] = conv(start + 4 * i);
      return list;
    }
    case 5:
    case 10: {
      auto conv = [&](std::uint64_t o) -> std::int64_t {
        std::uint32_t v = r.u32(o);
        return type == 10 ? std::int64_t{static_cast<std::int32_t>(v)} : std::int64_t{v};
      };
      // A rational takes eight bytes and never fits in the field, so even a single one is reached
      // through the offset, checked and charged to the budget.
      std::uint64_t start = listAt(at(), 8);
      if (count == 1) return PdfRational(conv(start), conv(start + 4));
      std::vector<PdfRational> list(count);
      for (std::uint64_t i = 0; i < count; ++i) {
        list[i] = PdfRational(conv(start + 8 * i), conv(start + 8 * i + 4));
      }
      return list;
    }
    case 11: {
      // Reinterprets the bit pattern instead of converting the number: 3F800000 becomes 1.0.
      // Widening to double is exact.
      auto conv = [&](std::uint64_t o) { return double{std::bit_cast<float>(r.u32(o))}; };
      if (count == 1) return conv(field);
      std::uint64_t start = listAt(at(), 4);
      std::vector<double> list(count);
      for (std::uint64_t i = 0; i < count; ++i) list[i] = conv(start + 4 * i);
      return list;
    }
    case 12: {
      auto conv = [&](std::uint64_t o) { return std::bit_cast<double>(r.u64(o)); };
      // Eight bytes exceed the field, so a single double is also read through the offset, unlike
      // the four-byte float above.
      std::uint64_t start = listAt(at(), 8);
      if (count == 1) return conv(start);
      std::vector<double> list(count);
      for (std::uint64_t i = 0; i < count; ++i) list[i] = conv(start + 8 * i);
      return list;
    }
    default:
      // Types without a case, such as 6 and 8, still leave an entry in the map. The lenient
      // getters treat it as no usable value, while orientation() and the directory pointer check
      // throw on it.
      return std::monostate{};
  }
}

// Reads the directory at absolute position d: a 16-bit entry count, then the entries. It follows
// no link to another directory, so its work is bounded by that count.
void readDirectory(const Reader& r, std::uint64_t t, std::uint64_t d, Tags& tags,
                   ValueBudget& budget) {
  const int n = r.u16(d);
  // Checks the whole table at once, so a directory cut short throws before any of its values is
  // decoded. Three entries need 36 bytes after the count.
  r.require(d + 2, std::uint64_t(n) * 12);
  for (int i = 0; i < n; ++i) {
    std::uint64_t entry = d + 2 + std::uint64_t(i) * 12;
    const TagEntry* known = findTag(r.u16(entry));
    if (!known) continue;
    // A repeated tag keeps its last value, though each occurrence has been charged to the budget.
    tags[known->tag] = readValue(r, t, entry, budget);
  }
}

// Here s is the start of the segment's payload. A wrong signature, byte order mark or header gives
// nullopt; a header or value running past the end throws instead.
std::optional<Tags> readExifData(std::span<const std::uint8_t> bytes, std::uint64_t s) {
  Reader plain(bytes);
  if (decodeUtf8Lenient(plain.slice(s, 4)) != "Exif") return std::nullopt;
  // Skips the four letters and the two bytes after them to reach the TIFF header, the origin for
  // the offsets inside the block.
  const std::uint64_t t = s + 6;
  // The mark is two equal letters, "II" or "MM", so it reads the same in either order and the
  // big-endian Reader will do before the order is known.
  std::uint16_t order = plain.u16(t);
  bool little;
  if (order == 0x4949) {
    little = true;
  } else if (order == 0x4D4D) {
    little = false;
  } else {
    return std::nullopt;
  }
  Reader r(bytes, little);
  // Read in the order just chosen, so a mark that disagrees with the data fails here: 2A 00 is 42
  // only as little-endian.
  if (r.u16(t + 2) != 42) return std::nullopt;
  std::uint32_t first = r.u32(t + 4);
  // The TIFF header is eight bytes long, so a smaller offset would put the directory inside it.
  if (first < 8) return std::nullopt;
  Tags tags;
  ValueBudget budget(bytes.size());
  readDirectory(r, t, t + first, tags, budget);
  auto pointer = tags.find(PdfExifTag::ExifIFDPointer);
  if (pointer != tags.end()) {
    // Only a single integer can serve as a position; a list or an undecoded type throws.
    auto* value = std::get_if<std::int64_t>(&pointer->second);
    if (!value) throw PdfException("The EXIF directory pointer is not a number");
    Tags more;
    readDirectory(r, t, t + static_cast<std::uint64_t>(*value), more, budget);
    // Where both directories hold a tag, the value from the second replaces the first.
    for (auto& [k, v] : more) tags[k] = std::move(v);
  }
  return tags;
}

}  // namespace

std::string toString(PdfExifTag t) {
  return std::string("PdfExifTag.") + kTagNames[static_cast<int>(t)];
}

// Reverse lookup in the same table; -1 stands for a tag that has no number there.
int exifTagNumber(PdfExifTag t) {
  for (auto& e : kTagTable) {
    if (e.tag == t) return e.number;
  }
  return -1;
}

// The names follow the numeric order of the enum, which orientation() also relies on when it casts
// an EXIF value to it.
std::string toString(PdfImageOrientation o) {
  static const char* kNames[] = {"topLeft", "topRight", "bottomRight", "bottomLeft",
                                 "leftTop", "rightTop", "rightBottom", "leftBottom"};
  return std::string("PdfImageOrientation.") + kNames[static_cast<int>(o)];
}

// Walks the segments up to the first E1, which settles the result. An empty map means no JPEG
// start or no E1 segment; nullopt means that an E1 segment was there but held no usable EXIF
// header. Cut data can throw PdfRangeError.
std::optional<std::map<PdfExifTag, PdfExifValue>> readExif(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return Tags{};
  std::uint64_t offset = 2;
  while (offset < bytes.size() && bytes[offset] == 0xFF) {
    const std::uint8_t code = r.u8(offset + 1);
    // Passes the two marker bytes and the two length bytes to land on the payload.
    if (code == 0xE1) return readExifData(bytes, offset + 4);
    // End of image and start of scan have no segment to step over: the
    // headers are done, so there is no EXIF block.
    if (code == 0xD9 || code == 0xDA) break;
    // The stored length counts its own two bytes but not the marker's, hence the extra 2: a
    // segment at 2 with length 16 is followed by one at 20.
    offset += std::uint64_t{r.u16(offset + 2)} + 2;
  }
  return Tags{};
}

// Steps through the segments until a frame header gives the size, and throws if none turns up. The
// application marker is noticed only when it comes before that header. EXIF is read last in a scan
// of its own, and its exceptions leave the constructor too.
PdfJpegInfo::PdfJpegInfo(std::span<const std::uint8_t> bytes) {
  Reader r(bytes);
  std::optional<int> foundHeight;
  std::uint64_t offset = 0;
  const std::uint64_t size = bytes.size();
  while (offset < size) {
    while (offset < size && bytes[offset] == 0xFF) ++offset;
    // Several FF bytes may pad a marker, so the code is the first byte after the run; data ending
    // inside the run ends the scan.
    if (offset >= size) break;
    const std::uint8_t marker = bytes[offset++];
    // Start of image, the restart markers and 01 stand alone without a length. Without this, the
    // two bytes after them would be taken for one.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
    if (marker == 0xD9) break;
    const std::uint16_t length = r.u16(offset);
    // Baseline, extended sequential and progressive frames share this layout. Counted from the
    // length field, precision is at 2, height at 3, width at 5 and the component count at 7.
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      foundHeight = r.u16(offset + 3);
      width = r.u16(offset + 5);
      numComponents = r.u8(offset + 7);
      break;
    }
    // 14 is the shortest length that includes the transform byte: two bytes of length, five of
    // name, six of version and flags, then the transform at 13. The length test comes first, so
    // shorter segments are not searched for the name.
    if (marker == 0xEE && length >= 14 &&
        std::memcmp(r.slice(offset + 2, 5).data(), "Adobe", 5) == 0) {
      adobeTransform = r.u8(offset + 13);
    }
    // No extra 2 as in readExif, because offset already stands on the length field, which counts
    // itself. Even a length of 0 cannot stall the loop, since the marker byte has been consumed.
    offset += length;
  }
  if (!foundHeight) throw PdfException("Unable to find a Jpeg image in the file");
  height = *foundHeight;
  tags = readExif(bytes);
}

// A missing or out-of-range value falls back to topLeft, but one that is not a single integer
// throws.
PdfImageOrientation PdfJpegInfo::orientation() const {
  if (!tags) return PdfImageOrientation::topLeft;
  auto it = tags->find(PdfExifTag::Orientation);
  if (it == tags->end()) return PdfImageOrientation::topLeft;
  auto* value = std::get_if<std::int64_t>(&it->second);
  if (!value) throw PdfException("The EXIF orientation is not a number");
  if (*value < 1 || *value > 8) return PdfImageOrientation::topLeft;
  // EXIF counts from 1 and the enum from 0: a stored 6 becomes index 5, rightTop.
  return static_cast<PdfImageOrientation>(*value - 1);
}

// Without the application marker the transform counts as 1, so a four-component image is reported
// as inverted unless the marker explicitly says 0.
bool PdfJpegInfo::isCMYKInverted() const {
  return numComponents == 4 && adobeTransform.value_or(1) != 0;
}

// Answers only for a tag stored as one rational; a list or a plain integer gives nullopt. A stored
// 72/1 comes back as 72.0.
std::optional<double> PdfJpegInfo::rational(PdfExifTag tag) const {
  if (!tags) return std::nullopt;
  auto it = tags->find(tag);
  if (it == tags->end()) return std::nullopt;
  auto* r = std::get_if<PdfRational>(&it->second);
  if (!r) return std::nullopt;
  return static_cast<double>(r->first) / static_cast<double>(r->second);
}

std::optional<double> PdfJpegInfo::xResolution() const { return rational(PdfExifTag::XResolution); }
std::optional<double> PdfJpegInfo::yResolution() const { return rational(PdfExifTag::YResolution); }

// The EXIF value wins over the frame header's width, even if the two differ. An entry that is not
// a single integer is passed over and the width is used.
std::optional<std::int64_t> PdfJpegInfo::pixelXDimension() const {
  if (tags) {
    auto it = tags->find(PdfExifTag::PixelXDimension);
    if (it != tags->end()) {
      if (auto* v = std::get_if<std::int64_t>(&it->second)) return *v;
    }
  }
  if (width) return *width;
  return std::nullopt;
}

std::optional<std::int64_t> PdfJpegInfo::pixelYDimension() const {
  if (tags) {
    auto it = tags->find(PdfExifTag::PixelYDimension);
    if (it != tags->end()) {
      if (auto* v = std::get_if<std::int64_t>(&it->second)) return *v;
    }
  }
  // Needs no test as the width does, because the constructor throws when it finds no height.
  return height;
}

// Expects a byte list, which readValue makes from types 1 and 7 for counts other than 1. The bytes
// 30 32 33 30 give "0230". Malformed UTF-8 gives nullopt here instead of replacement characters.
std::optional<std::string> PdfJpegInfo::versionText(PdfExifTag tag) const {
  if (!tags) return std::nullopt;
  auto it = tags->find(tag);
  if (it == tags->end()) return std::nullopt;
  auto* b = std::get_if<std::vector<std::uint8_t>>(&it->second);
  if (!b || !isStrictUtf8(*b)) return std::nullopt;
  return std::string(b->begin(), b->end());
}

std::optional<std::string> PdfJpegInfo::exifVersion() const {
  return versionText(PdfExifTag::ExifVersion);
}
std::optional<std::string> PdfJpegInfo::flashpixVersion() const {
  return versionText(PdfExifTag::FlashpixVersion);
}

std::string PdfJpegInfo::toString() const {
  // Chooses the formatting from the type inside the optional. The branches must be if constexpr,
  // since each has to compile only for its own type: std::to_string takes no string.
  auto opt = [](const auto& v) -> std::string {
    if (!v) return "null";
    if constexpr (std::is_same_v<std::decay_t<decltype(*v)>, double>) {
      return doubleToText(*v);
    } else if constexpr (std::is_same_v<std::decay_t<decltype(*v)>, std::string>) {
      return *v;
    } else {
      return std::to_string(*v);
    }
  };
  // The orientation call at the end is qualified because this member function hides the free
  // toString overloads. orientation() can throw, so printing can as well.
  return "width: " + opt(width) + " height: " + std::to_string(height) + "\n" +
         "exifVersion: " + opt(exifVersion()) + " flashpixVersion: " + opt(flashpixVersion()) +
         "\n" + "xResolution: " + opt(xResolution()) + " yResolution: " + opt(yResolution()) +
         "\n" + "pixelXDimension: " + opt(pixelXDimension()) +
         " pixelYDimension: " + opt(pixelYDimension()) + "\n" +
         "orientation: " + tp_pdf::toString(orientation());
}

}  // namespace tp_pdf
