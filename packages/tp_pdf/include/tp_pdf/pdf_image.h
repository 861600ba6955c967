// Image objects: JPEG embedded unchanged, other rasters as RGB with a grey
// soft mask; the JPEG header and EXIF reader; the PNG decoder.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tp_pdf/pdf_document.h"

namespace tp_pdf {

enum class PdfImageOrientation {
  topLeft,
  topRight,
  bottomRight,
  bottomLeft,
  leftTop,
  rightTop,
  rightBottom,
  leftBottom
};
std::string toString(PdfImageOrientation o);
// The last four orientations turn the picture by a quarter turn.
inline bool isQuarterTurn(PdfImageOrientation o) { return o >= PdfImageOrientation::leftTop; }

enum class PdfExifTag {
  ExifVersion,
  FlashpixVersion,
  ColorSpace,
  PixelXDimension,
  PixelYDimension,
  ComponentsConfiguration,
  CompressedBitsPerPixel,
  MakerNote,
  UserComment,
  RelatedSoundFile,
  DateTimeOriginal,
  DateTimeDigitized,
  SubsecTime,
  SubsecTimeOriginal,
  SubsecTimeDigitized,
  ExposureTime,
  FNumber,
  ExposureProgram,
  SpectralSensitivity,
  ISOSpeedRatings,
  OECF,
  ShutterSpeedValue,
  ApertureValue,
  BrightnessValue,
  ExposureBias,
  MaxApertureValue,
  SubjectDistance,
  MeteringMode,
  LightSource,
  Flash,
  SubjectArea,
  FocalLength,
  FlashEnergy,
  SpatialFrequencyResponse,
  FocalPlaneXResolution,
  FocalPlaneYResolution,
  FocalPlaneResolutionUnit,
  SubjectLocation,
  ExposureIndex,
  SensingMethod,
  FileSource,
  SceneType,
  CFAPattern,
  CustomRendered,
  ExposureMode,
  WhiteBalance,
  DigitalZoomRation,
  FocalLengthIn35mmFilm,
  SceneCaptureType,
  GainControl,
  Contrast,
  Saturation,
  Sharpness,
  DeviceSettingDescription,
  SubjectDistanceRange,
  InteroperabilityIFDPointer,
  ImageUniqueID,
  ImageWidth,
  ImageHeight,
  ExifIFDPointer,
  GPSInfoIFDPointer,
  BitsPerSample,
  Compression,
  PhotometricInterpretation,
  Orientation,
  SamplesPerPixel,
  PlanarConfiguration,
  YCbCrSubSampling,
  YCbCrPositioning,
  XResolution,
  YResolution,
  ResolutionUnit,
  StripOffsets,
  RowsPerStrip,
  StripByteCounts,
  JPEGInterchangeFormat,
  JPEGInterchangeFormatLength,
  TransferFunction,
  WhitePoint,
  PrimaryChromaticities,
  YCbCrCoefficients,
  ReferenceBlackWhite,
  DateTime,
  ImageDescription,
  Make,
  Model,
  Software,
  Artist,
  Copyright
};
std::string toString(PdfExifTag t);
// The standard tag number of a kept tag.
int exifTagNumber(PdfExifTag t);

using PdfRational = std::pair<std::int64_t, std::int64_t>;
// One EXIF value; monostate for types the reader does not read.
using PdfExifValue = std::variant<std::monostate, std::int64_t, double, std::string,
                                  std::vector<std::uint8_t>, std::vector<std::int64_t>,
                                  std::vector<double>, PdfRational, std::vector<PdfRational>>;

// Thrown when header or EXIF data ends inside a segment or an entry.
class PdfRangeError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

class PdfJpegInfo {
 public:
  // Throws PdfException("Unable to find a Jpeg image in the file") or
  // PdfRangeError on truncated data; never reads out of bounds.
  explicit PdfJpegInfo(std::span<const std::uint8_t> bytes);

  std::optional<int> width;
  int height = 0;
  std::optional<int> numComponents;
  std::optional<int> adobeTransform;
  std::optional<std::map<PdfExifTag, PdfExifValue>> tags;

  PdfImageOrientation orientation() const;
  bool isCMYKInverted() const;
  std::optional<double> xResolution() const;
  std::optional<double> yResolution() const;
  std::optional<std::int64_t> pixelXDimension() const;
  std::optional<std::int64_t> pixelYDimension() const;
  std::optional<std::string> exifVersion() const;
  std::optional<std::string> flashpixVersion() const;
  std::string toString() const;

 private:
  std::optional<double> rational(PdfExifTag tag) const;
  std::optional<std::string> versionText(PdfExifTag tag) const;
};

// Reads the EXIF tags of a JPEG file: an empty map without an APP1 segment,
// nothing when the APP1 data is not EXIF.
std::optional<std::map<PdfExifTag, PdfExifValue>> readExif(std::span<const std::uint8_t> bytes);

struct PdfDecodeLimits {
  std::uint64_t maxPixels = 100'000'000;  // about 400 MB of RGBA
  std::uint32_t maxDimension = 65535;
};

struct PdfRasterBase {
  int width = 0;
  int height = 0;
  bool alpha = true;
  Bytes pixels;  // RGBA, rows from the top
  std::string toString() const;
};

enum class PdfImageFormat { unknown, jpeg, png };
PdfImageFormat guessImageFormat(std::span<const std::uint8_t> bytes);

struct PngHeader {
  int width = 0;
  int height = 0;
};
// Reads the PNG header without decoding pixels; nothing when it is unusable
// or exceeds the limits.
std::optional<PngHeader> readPngHeader(std::span<const std::uint8_t> bytes,
                                       const PdfDecodeLimits& limits = {});

// Decodes a PNG to 8-bit RGB and alpha planes (palette, grey and tRNS
// expanded, 16-bit scaled to 8, no gamma). Nothing when it cannot be decoded.
struct PngPlanes {
  int width = 0;
  int height = 0;
  Bytes rgb;
  Bytes alpha;
};
std::optional<PngPlanes> decodePng(std::span<const std::uint8_t> bytes,
                                   const PdfDecodeLimits& limits = {});
// The same into `planes`, reusing their memory; false when the PNG cannot be
// decoded (`planes` then holds nothing of use).
bool decodePngInto(std::span<const std::uint8_t> bytes, PngPlanes& planes,
                   const PdfDecodeLimits& limits = {});

// RGBA raster of a decoded image.
PdfRasterBase rasterFromImage(const PngPlanes& image);

// An image file decoded and compressed away from any document, on any
// thread: embedding it later (PdfImage::fromPrepared) gives the same bytes as
// PdfImage::file on a document with the same settings, without the work.
struct PdfPreparedImage {
  int width = 0;
  int height = 0;
  Bytes jpeg;             // a JPEG is embedded as it is
  PdfEncodedData colour;  // otherwise the RGB plane
  PdfEncodedData mask;    // and the alpha plane, as the stream writer encodes them
};
// Throws PdfException("Unable to decode image") as PdfImage::file does.
PdfPreparedImage prepareImageFile(std::span<const std::uint8_t> bytes, const PdfSettings& settings,
                                  const PdfDecodeLimits& limits = {});

// What one image thread reuses from image to image, so a long job neither
// churns the allocator nor grows with its number of images. One per thread.
struct PdfImageScratch {
  Bytes file;        // for the caller that reads image files
  PngPlanes planes;  // the image being prepared
  // The encoded mask of a fully opaque image is the same for every image of
  // that size and settings, so it is made once (the settings are held, so
  // their address cannot come back as other settings).
  std::shared_ptr<const PdfSettings> maskSettings;
  std::size_t maskPixels = 0;
  PdfEncodedData opaqueMask;
};
// prepareImageFile with the buffers of `scratch`: the same result.
PdfPreparedImage prepareImageFile(std::span<const std::uint8_t> bytes,
                                  const std::shared_ptr<const PdfSettings>& settings,
                                  PdfImageScratch& scratch, const PdfDecodeLimits& limits = {});

class PdfImage : public PdfXObject {
 public:
  PdfImage(PdfDocument& document, int width, int height, PdfImageOrientation orientation);

  static PdfImage& jpeg(PdfDocument& document, std::span<const std::uint8_t> bytes);
  // RGBA pixels, rows from the top; makes the soft mask right after.
  static PdfImage& fromPixels(PdfDocument& document, int width, int height,
                              std::span<const std::uint8_t> rgba);
  static PdfImage& fromPlanes(PdfDocument& document, int width, int height, Bytes rgb, Bytes alpha);
  static PdfImage& fromImage(PdfDocument& document, const PngPlanes& image);
  // A JPEG is embedded as is; anything else the codec decodes.
  static PdfImage& file(PdfDocument& document, std::span<const std::uint8_t> bytes);
  // Embeds a prepared image; its data moves into the document.
  static PdfImage& fromPrepared(PdfDocument& document, PdfPreparedImage&& prepared);

  int width() const { return width_; }
  int height() const { return height_; }
  PdfImageOrientation orientation() const { return orientation_; }
  std::string name() const { return "/I" + std::to_string(objectNumber()); }

 protected:
  std::string kindName() const override { return "PdfImage"; }

 private:
  int width_;
  int height_;
  PdfImageOrientation orientation_;
};

}  // namespace tp_pdf
