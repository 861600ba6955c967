/*
 * Feeds the image readers with JPEG and PNG files built in memory, so each test controls every
 * field and knows the exact result. The JPEG tests go from frame size and EXIF values to the image
 * dictionary written for the PDF; the PNG tests check the colour and alpha planes that become an
 * image and its soft mask. Both halves spend much of their effort on damaged input: cut files,
 * false counts and sizes, and data that would take far more memory than the file itself. Failures
 * must come as typed exceptions from the JPEG reader and as empty results from the PNG decoder.
 */
#include <gtest/gtest.h>

#include "jpeg_builder.h"
#include "test_support.h"
#include "tp_pdf/pdf_image.h"

namespace tp_pdf {
namespace {

using testing::buildJpeg;
using testing::buildTiff;
using testing::Endian;
using testing::ExifEntry;
using testing::JpegParts;

// Each entry gives tag, TIFF type, count and data. The first list goes into IFD0, the second into
// the Exif directory that IFD0 points to. The values are encoded in the same byte order as the
// structure around them, which is why the same flag goes to both builders.
Bytes exifJpeg(bool little, int orientation) {
  Endian e(little);
  JpegParts parts;
  parts.width = 400;
  parts.height = 300;
  parts.tiff = buildTiff(little,
                         {{274, 3, 1, e.u16({static_cast<std::uint32_t>(orientation)})},
                          {282, 5, 1, e.u32({300, 2})},
                          {283, 5, 1, e.u32({72, 1})},
                          {271, 2, 6, Bytes{'C', 'a', 'n', 'o', 'n', 0}},
                          {9999, 3, 1, e.u16({5})}},  // not in the table: skipped
                         {{36864, 7, 4, Bytes{'0', '2', '2', '0'}},
                          {40962, 4, 1, e.u32({4000})},
                          {33434, 12, 1, e.f64(0.125)},
                          {37396, 3, 4, e.u16({1, 2, 3, 4})},
                          {37380, 10, 1, e.u32({static_cast<std::uint32_t>(-1), 3})}});
  return buildJpeg(parts);
}

TEST(PdfJpegInfoTest, ReadsFrameAndExifInBothByteOrders) {
  for (bool little : {true, false}) {
    PdfJpegInfo info(exifJpeg(little, 6));
    EXPECT_EQ(info.width, 400);
    EXPECT_EQ(info.height, 300);
    EXPECT_EQ(info.numComponents, 3);
    EXPECT_EQ(info.orientation(), PdfImageOrientation::rightTop);
    // Stored as the fraction 300/2.
    EXPECT_EQ(info.xResolution(), 150.0);
    EXPECT_EQ(info.yResolution(), 72.0);
    EXPECT_EQ(info.pixelXDimension(), 4000);
    // The file has no tag for this dimension, so the frame's height stands in; the width tag is
    // present and wins over the frame's 400.
    EXPECT_EQ(info.pixelYDimension(), 300);
    EXPECT_EQ(info.exifVersion(), "0220");
    EXPECT_EQ(info.flashpixVersion(), std::nullopt);
    ASSERT_TRUE(info.tags);
    const auto& tags = *info.tags;
    EXPECT_EQ(std::get<std::string>(tags.at(PdfExifTag::Make)), "Canon");
    EXPECT_EQ(std::get<double>(tags.at(PdfExifTag::ExposureTime)), 0.125);
    EXPECT_EQ(std::get<std::vector<std::int64_t>>(tags.at(PdfExifTag::SubjectArea)),
              (std::vector<std::int64_t>{1, 2, 3, 4}));
    // The type with a sign keeps -1; read as unsigned it would be 4294967295.
    EXPECT_EQ(std::get<PdfRational>(tags.at(PdfExifTag::ExposureBias)), PdfRational(-1, 3));
    EXPECT_EQ(tags.count(PdfExifTag::ExifIFDPointer), 1u);
    // Four known tags from IFD0, five from the Exif directory and the pointer between them; tag
    // 9999 is not counted.
    EXPECT_EQ(tags.size(), 10u);
    EXPECT_EQ(info.toString(),
              "width: 400 height: 300\nexifVersion: 0220 flashpixVersion: null\n"
              "xResolution: 150.0 yResolution: 72.0\npixelXDimension: 4000 pixelYDimension: 300\n"
              "orientation: PdfImageOrientation.rightTop");
  }
}

TEST(PdfJpegInfoTest, OrientationValues) {
  // The array index is the stored value. The values 1 to 8 each have their own orientation; 0 and
  // 9 lie outside that range and fall back to topLeft.
  const PdfImageOrientation expected[] = {
      PdfImageOrientation::topLeft,    PdfImageOrientation::topLeft,
      PdfImageOrientation::topRight,   PdfImageOrientation::bottomRight,
      PdfImageOrientation::bottomLeft, PdfImageOrientation::leftTop,
      PdfImageOrientation::rightTop,   PdfImageOrientation::rightBottom,
      PdfImageOrientation::leftBottom, PdfImageOrientation::topLeft};
  for (int value = 0; value <= 9; ++value) {
    EXPECT_EQ(PdfJpegInfo(exifJpeg(true, value)).orientation(), expected[value]) << value;
  }
}

TEST(PdfJpegInfoTest, WithoutExif) {
  JpegParts parts;
  parts.fillBytes = 3;
  PdfJpegInfo info(buildJpeg(parts));
  ASSERT_TRUE(info.tags);
  // Without an EXIF block the tags are present but empty, unlike the case below where an APP1
  // segment of another kind leaves no tags at all.
  EXPECT_TRUE(info.tags->empty());
  EXPECT_EQ(info.orientation(), PdfImageOrientation::topLeft);
  EXPECT_EQ(info.xResolution(), std::nullopt);
  EXPECT_EQ(info.pixelXDimension(), 40);
  EXPECT_EQ(info.width, 40);

  // APP1 that is not EXIF: no tags at all.
  Bytes notExif = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x08, 'h', 't', 't', 'p', 0, 0};
  Bytes frame = buildJpeg(JpegParts{});
  // Skips the second file's start-of-image marker, as the bytes above already hold one.
  notExif.insert(notExif.end(), frame.begin() + 2, frame.end());
  EXPECT_FALSE(PdfJpegInfo(notExif).tags.has_value());

  // The scan need not start at a start-of-image marker; progressive frames count.
  parts.frameMarker = 0xC2;
  Bytes progressive = buildJpeg(parts);
  std::span<const std::uint8_t> withoutStart(progressive);
  PdfJpegInfo p(withoutStart.subspan(2));
  EXPECT_EQ(p.height, 30);
}

TEST(PdfJpegInfoTest, FailuresAreTypedAndNeverReadOutOfBounds) {
  JpegParts lossless;
  // Marker 0xC3 announces a lossless frame, which the reader does not accept as a frame header.
  lossless.frameMarker = 0xC3;
  try {
    PdfJpegInfo info(buildJpeg(lossless));
    FAIL();
  } catch (const PdfException& e) {
    EXPECT_EQ(e.message(), "Unable to find a Jpeg image in the file");
  }
  Bytes full = exifJpeg(false, 3);
  int succeeded = 0;
  // Tries every shorter length, so the cut falls once in each header, length and EXIF value. Any
  // exception other than the two caught here fails the test.
  for (std::size_t n = 0; n < full.size(); ++n) {
    try {
      std::span<const std::uint8_t> prefix(full.data(), n);
      PdfJpegInfo info(prefix);
      ++succeeded;
    } catch (const PdfException&) {
    } catch (const PdfRangeError&) {
    }
  }
  // Only prefixes that keep the frame's fields up to its component count
  // succeed; nothing after them is read.
  std::size_t frameAt = 0;
  while (!(full[frameAt] == 0xFF && full[frameAt + 1] == 0xC0)) ++frameAt;
  // Ten bytes are needed from the frame marker on: marker 2, length 2, precision 1, height 2,
  // width 2 and component count 1. Each prefix from frameAt + 10 up to one byte short of the whole
  // file therefore succeeds.
  EXPECT_EQ(succeeded, static_cast<int>(full.size() - (frameAt + 10)));
  // A list whose count runs past the data fails before allocating.
  Endian e(true);
  JpegParts parts;
  // The count claims 2^30 values of two bytes, 2 GiB, in a file of a few hundred bytes at most.
  parts.tiff = buildTiff(true, {{258, 3, 0x40000000, e.u32({8})}}, {});
  EXPECT_THROW(PdfJpegInfo{buildJpeg(parts)}, PdfRangeError);
  // Empty lists read nothing, wherever their offset points.
  parts.tiff = buildTiff(true, {{282, 5, 0, {}}, {258, 4, 0, e.u32({0xFFFFFF})}}, {});
  PdfJpegInfo empty(buildJpeg(parts));
  EXPECT_TRUE(std::get<std::vector<PdfRational>>(empty.tags->at(PdfExifTag::XResolution)).empty());
  // An empty list has no first value to divide, so the resolution is absent.
  EXPECT_EQ(empty.xResolution(), std::nullopt);
  EXPECT_TRUE(
      std::get<std::vector<std::int64_t>>(empty.tags->at(PdfExifTag::BitsPerSample)).empty());
  // An orientation that is not a number is a type error.
  parts.tiff = buildTiff(true, {{274, 2, 2, Bytes{'6', 0}}}, {});
  EXPECT_THROW(PdfJpegInfo(buildJpeg(parts)).orientation(), PdfException);
}

// Each list lies within the file, but several may point at the same bytes:
// together they may take no more than the file holds, so a small file never
// becomes many copies of itself.
TEST(PdfJpegInfoTest, ListsSharingTheirBytesAreChargedTogether) {
  Endian e(true);
  const std::uint32_t count = 2000;
  // Every byte is 7, so each 16-bit value is 0x0707 in either byte order.
  const ExifEntry list{301, 3, count, Bytes(2 * count, 7)};
  JpegParts parts;
  parts.tiff = buildTiff(true, {list}, {});
  PdfJpegInfo one(buildJpeg(parts));
  EXPECT_EQ(std::get<std::vector<std::int64_t>>(one.tags->at(PdfExifTag::TransferFunction)),
            std::vector<std::int64_t>(count, 0x0707));
  // Three more lists of other tags at the same offset: IFD0 of four entries
  // ends at 8 + 2 + 4 * 12 + 4, where the first list's data begins.
  const Bytes sameData = e.u32({62});
  parts.tiff = buildTiff(
      true,
      {list, {258, 3, count, sameData}, {37396, 3, count, sameData}, {532, 3, count, sameData}},
      {});
  const Bytes jpeg = buildJpeg(parts);
  // Guards the premise: the four lists would take 16000 bytes together, more than the file has,
  // while each one alone fits.
  ASSERT_LT(jpeg.size(), 4 * 2 * count);
  try {
    PdfJpegInfo info(jpeg);
    FAIL() << "read " << info.tags->size() << " tags";
  } catch (const PdfException& error) {
    EXPECT_EQ(error.message(), "The EXIF values take more bytes than the file holds");
  }
}

// Returns the dictionary as it stands before a save, so it has no /Length yet. The image is the
// first object added to a new document, hence the name /I3.
std::string imageDict(const Bytes& jpeg) {
  PdfDocument doc(testing::pinnedOptions());
  return PdfImage::jpeg(doc, jpeg).params().toString();
}

TEST(PdfImageTest, JpegColourSpaces) {
  JpegParts p;
  p.components = 4;
  p.adobeTransform = 0;
  EXPECT_EQ(imageDict(buildJpeg(p)),
            "<</Type/XObject/Subtype/Image/Width 40/Height 30/BitsPerComponent 8/Name/I3"
            "/Intent/RelativeColorimetric/Filter/DCTDecode/ColorSpace/DeviceCMYK>>");
  // Four-component data is marked as inverted through /Decode for transform 2 and also for -1
  // below; with 0 it is left out.
  p.adobeTransform = 2;
  EXPECT_EQ(imageDict(buildJpeg(p)),
            "<</Type/XObject/Subtype/Image/Width 40/Height 30/BitsPerComponent 8/Name/I3"
            "/Intent/RelativeColorimetric/Filter/DCTDecode/ColorSpace/DeviceCMYK"
            "/Decode[1 0 1 0 1 0 1 0]>>");
  p.adobeTransform = -1;
  EXPECT_NE(imageDict(buildJpeg(p)).find("/Decode[1 0 1 0 1 0 1 0]"), std::string::npos);
  p.components = 1;
  EXPECT_NE(imageDict(buildJpeg(p)).find("/ColorSpace/DeviceGray>>"), std::string::npos);

  PdfDocument doc(testing::pinnedOptions());
  auto& turned = PdfImage::jpeg(doc, exifJpeg(true, 6));
  // Width and height stay as stored, although this orientation shows the image on its side; the
  // turn is left to the drawing matrix.
  EXPECT_EQ(turned.width(), 400);
  EXPECT_EQ(turned.height(), 300);
  EXPECT_EQ(turned.orientation(), PdfImageOrientation::rightTop);
  EXPECT_EQ(turned.name(), "/I3");
}

TEST(PdfImageTest, TwoPixelPngBecomesRgbWithSoftMask) {
  // One opaque red pixel and one fully transparent blue pixel. The blue must survive in the colour
  // data, as transparency lives only in the mask.
  Bytes png = testing::encodeRgbaPng(2, 1, {255, 0, 0, 255, 0, 0, 255, 0});
  // Without a deflate function the streams are written as ASCII85 text, so the expected data can
  // be formed with the encoder alone.
  PdfDocumentOptions options = testing::pinnedOptions(nullptr);
  PdfDocument doc(options);
  auto& image = PdfImage::file(doc, png);
  EXPECT_EQ(image.objectNumber(), 3);
  EXPECT_EQ(image.params().toString(),
            "<</Type/XObject/Subtype/Image/Width 2/Height 1/BitsPerComponent 8/Name/I3"
            "/ColorSpace/DeviceRGB/SMask 4 0 R>>");
  Bytes pdf = doc.save();
  EXPECT_EQ(testing::streamData(pdf, 3), Ascii85Encoder::convert(Bytes{255, 0, 0, 0, 0, 255}));
  EXPECT_EQ(testing::streamData(pdf, 4), Ascii85Encoder::convert(Bytes{255, 0}));
  EXPECT_NE(testing::text(pdf).find(
                "4 0 obj\n<</Type/XObject/Subtype/Image/Width 2/Height 1/BitsPerComponent 8"
                "/Name/I4/ColorSpace/DeviceGray/Filter/ASCII85Decode/Length "),
            std::string::npos);
  auto check = testing::qpdfCheck("png.pdf", pdf);
  EXPECT_EQ(check.status, 0) << check.output;

  try {
    PdfImage::file(doc, testing::bytes("plain text"));
    FAIL();
  } catch (const PdfException& e) {
    EXPECT_EQ(e.message(), "Unable to decode image");
  }
}

// One input file and the planes it must give: three colour bytes and one alpha byte per pixel,
// whatever the file's own layout. The name only labels a failure.
struct PngCase {
  const char* name;
  Bytes png;
  Bytes rgb;
  Bytes alpha;
};

TEST(PngDecodeTest, ExpandsEveryColourType) {
  using testing::encodePng;
  // Each row of PNG data starts with a filter byte, 0 for none. In the palette case tRNS covers
  // only the first entry, so the second is opaque. The bits of 0xA0 start with 101: white, black,
  // white. The RGB case names 1, 2, 3 as its transparent colour, which clears the alpha of that
  // pixel but keeps its colour. Sixteen-bit samples come down to eight, so 0x1212 becomes 18.
  const PngCase cases[] = {
      {"palette with tRNS",
       encodePng(2, 1, 8, 3, {0, 0, 1}, {10, 20, 30, 40, 50, 60}, {128}),
       {10, 20, 30, 40, 50, 60},
       {128, 255}},
      {"grey 1 bit",
       encodePng(3, 1, 1, 0, {0, 0xA0}),
       {255, 255, 255, 0, 0, 0, 255, 255, 255},
       {255, 255, 255}},
      {"grey 16 bit", encodePng(1, 1, 16, 0, {0, 0x80, 0x80}), {128, 128, 128}, {255}},
      {"grey alpha", encodePng(1, 1, 8, 4, {0, 7, 9}), {7, 7, 7}, {9}},
      {"rgb with tRNS",
       encodePng(2, 1, 8, 2, {0, 1, 2, 3, 4, 5, 6}, {}, {0, 1, 0, 2, 0, 3}),
       {1, 2, 3, 4, 5, 6},
       {0, 255}},
      {"rgba 16 bit",
       encodePng(1, 1, 16, 6, {0, 0xFF, 0xFF, 0, 0, 0x12, 0x12, 0x80, 0x80}),
       {255, 0, 18},
       {128}},
  };
  for (const auto& c : cases) {
    auto planes = decodePng(c.png);
    ASSERT_TRUE(planes) << c.name;
    EXPECT_EQ(planes->rgb, c.rgb) << c.name;
    EXPECT_EQ(planes->alpha, c.alpha) << c.name;
    EXPECT_EQ(guessImageFormat(c.png), PdfImageFormat::png);
  }
}

TEST(PngDecodeTest, InterlacedMatchesPlain) {
  Bytes rows;
  const int w = 9, h = 7;
  Bytes rgb;
  for (int y = 0; y < h; ++y) {
    // The filter byte goes into the file's rows only, so rgb stays the plain pixel data to compare
    // with.
    rows.push_back(0);
    for (int x = 0; x < w; ++x) {
      Bytes px = {static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 30), 77};
      rows.insert(rows.end(), px.begin(), px.end());
      rgb.insert(rgb.end(), px.begin(), px.end());
    }
  }
  auto plain = decodePng(testing::encodePng(w, h, 8, 2, rows));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->rgb, rgb);
  EXPECT_EQ(plain->alpha, Bytes(w * h, 255));
  // Decoding into planes that held a bigger image gives the same planes.
  PngPlanes reused = *decodePng(testing::encodeRgbaPng(20, 20, Bytes(1600, 9)));
  ASSERT_TRUE(decodePngInto(testing::encodePng(w, h, 8, 2, rows), reused));
  EXPECT_EQ(reused.width, w);
  EXPECT_EQ(reused.rgb, plain->rgb);
  EXPECT_EQ(reused.alpha, plain->alpha);
  // Adam7 of a 9x7 image, built pass by pass from the same pixels.
  const int xs[] = {0, 4, 0, 2, 0, 1, 0}, ys[] = {0, 0, 4, 0, 2, 0, 1};
  const int dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
  Bytes adam;
  for (int p = 0; p < 7; ++p) {
    for (int y = ys[p]; y < h; y += dy[p]) {
      // A pass with no pixel in a row has no row at all, not even a filter byte.
      if (xs[p] >= w) continue;
      adam.push_back(0);
      for (int x = xs[p]; x < w; x += dx[p]) {
        adam.insert(adam.end(), rgb.begin() + (y * w + x) * 3, rgb.begin() + (y * w + x) * 3 + 3);
      }
    }
  }
  auto interlaced = decodePng(testing::encodePng(w, h, 8, 2, adam, {}, {}, 1));
  ASSERT_TRUE(interlaced);
  EXPECT_EQ(interlaced->rgb, rgb);
}

TEST(PngDecodeTest, DamagedOrOversizedFilesAreRefused) {
  Bytes png = testing::encodeRgbaPng(4, 4, Bytes(64, 0x55));
  for (std::size_t n = 0; n < png.size() - 12; ++n) {  // up to and into IEND
    EXPECT_FALSE(decodePng(std::span(png).first(n))) << n;
  }
  Bytes badCrc = png;
  // The CRC follows 8 signature bytes, 4 of length, 4 of type and 13 of data, so it fills bytes 29
  // to 32.
  badCrc[30] ^= 0xFF;  // inside IHDR's CRC
  EXPECT_FALSE(decodePng(badCrc));
  EXPECT_FALSE(readPngHeader(badCrc));
  PdfDecodeLimits small;
  // One below the 16 pixels of this image. The header reader applies the limit too, so a caller
  // can refuse a file before decoding it.
  small.maxPixels = 15;
  EXPECT_FALSE(decodePng(png, small));
  EXPECT_FALSE(readPngHeader(png, small));
  // Declares 2^40 pixels over a single byte of row data.
  Bytes huge = testing::encodePng(1 << 20, 1 << 20, 8, 6, {0});
  EXPECT_FALSE(readPngHeader(huge));
  EXPECT_FALSE(decodePng(huge));
  auto header = readPngHeader(png);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->width, 4);
  PdfRasterBase raster = rasterFromImage(*decodePng(png));
  // The two planes are woven back into RGBA, the same bytes that were encoded.
  EXPECT_EQ(raster.pixels, Bytes(64, 0x55));
  PdfDocument doc(testing::pinnedOptions());
  EXPECT_EQ(PdfImage::fromImage(doc, *decodePng(png)).width(), 4);
  EXPECT_EQ(raster.toString(), "Image 4x4 64 bytes");
}

// A header may declare millions of pixels over a few bytes of data: such a
// file is refused before its planes take the memory of the declared size.
TEST(PngDecodeTest, DeclaredSizeIsTakenOnlyAsTheDataCanFillIt) {
  using testing::encodePng;
  const int side = 4000;  // 16 million pixels, within the default limits
  struct Case {
    const char* name;
    Bytes png;
  };
  const Case tooLittleData[] = {
      {"rgb", encodePng(side, side, 8, 2, Bytes(64, 0))},
      {"rgba interlaced", encodePng(side, side, 8, 6, Bytes(64, 0), {}, {}, 1)},
      {"grey 1 bit", encodePng(side, side, 1, 0, Bytes(64, 0))},
  };
  for (const auto& c : tooLittleData) {
    PngPlanes planes;
    EXPECT_FALSE(decodePngInto(c.png, planes)) << c.name;
    // Capacity is checked because a size of 0 would also be seen after the planes had been
    // allocated and then cleared.
    EXPECT_EQ(planes.rgb.capacity(), 0u) << c.name;
    EXPECT_EQ(planes.alpha.capacity(), 0u) << c.name;
  }
  // Blank rows deflate about as far as deflate goes, and still decode whole.
  const std::size_t rowBytes = 1 + side / 8;
  Bytes blank = encodePng(side, side, 1, 0, Bytes(rowBytes * side, 0));
  // About two million bytes of zeros shrink to under 4 KB. A check that compares declared size
  // with file size must still let this ratio through.
  ASSERT_LT(blank.size(), 4096u);
  auto planes = decodePng(blank);
  ASSERT_TRUE(planes);
  EXPECT_EQ(planes->width, side);
  EXPECT_EQ(planes->rgb.size(), std::size_t{side} * side * 3);
}

// Compressed text chunks are no image data: a small file full of them does
// not grow the decoder's memory by what they inflate to.
TEST(PngDecodeTest, TextChunksAreNotInflated) {
  Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};  // keyword, deflate
  const Bytes letters(8'000'000, 'a');
  uLongf length = compressBound(static_cast<uLong>(letters.size()));
  // compressBound gives the worst case; compress2 then sets length to the real size, and only that
  // part is copied into the chunk.
  Bytes z(length);
  ASSERT_EQ(compress2(z.data(), &length, letters.data(), letters.size(), 9), Z_OK);
  text.insert(text.end(), z.begin(), z.begin() + static_cast<long>(length));
  const Bytes pixel = testing::encodePng(1, 1, 8, 2, {0, 1, 2, 3});
  // Eight signature bytes and the 25 bytes of the IHDR chunk. The text goes right after it, so the
  // decoder meets all of it before the image data.
  const std::size_t afterHeader = 8 + 25;
  Bytes png(pixel.begin(), pixel.begin() + afterHeader);
  const int chunks = 16;  // 128 MB of text in about 130 KB
  for (int i = 0; i < chunks; ++i) testing::putChunk(png, "zTXt", text);
  png.insert(png.end(), pixel.begin() + afterHeader, pixel.end());
  ASSERT_LT(png.size(), 200'000u);

  // Measuring starts once the input is built, so the test's own buffers do not count towards the
  // rise.
  const testing::ResidentPeak peak;
  if (!peak.ok()) GTEST_SKIP() << "the peak of resident memory cannot be reset here";
  auto planes = decodePng(png);
  ASSERT_TRUE(planes);
  EXPECT_EQ(planes->rgb, (Bytes{1, 2, 3}));
  // Inflating and keeping all sixteen texts would add 128 MB, four times this bound.
  EXPECT_LT(peak.risenBytes(), std::int64_t{32} << 20);
}

TEST(PdfImageTest, EnumTexts) {
  EXPECT_EQ(toString(PdfImageOrientation::leftBottom), "PdfImageOrientation.leftBottom");
  // The text repeats the enumerator as it is spelled in the code, while the numbers below are
  // those stored in the file.
  EXPECT_EQ(toString(PdfExifTag::DigitalZoomRation), "PdfExifTag.DigitalZoomRation");
  EXPECT_EQ(exifTagNumber(PdfExifTag::ImageHeight), 257);
  EXPECT_EQ(exifTagNumber(PdfExifTag::Copyright), 33432);
}

}  // namespace
}  // namespace tp_pdf
