/*
 * Builds small documents, saves them and compares the output with PDF text assembled by hand. The
 * helpers at the top form the expected objects, and the tests track running offsets, so one byte
 * too many or too few shows up in the cross-reference data as well. Most tests use pinned options,
 * which fix the clock and random bytes behind the document ID. Object numbers follow creation
 * order after the two objects that every new document already holds, so the order of calls in a
 * test decides the numbers it expects. Most saved files also go through qpdf as an independent
 * reader.
 */
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include "jpeg_builder.h"
#include "test_support.h"
#include "tp_pdf/pdf_document.h"
#include "tp_pdf/pdf_image.h"

namespace tp_pdf {
namespace {

using testing::bytes;
using testing::text;

// Four components get an Adobe transform of 0, which makes the image plain DeviceCMYK with no
// /Decode array. Other component counts keep the default transform of JpegParts.
Bytes tinyJpeg(int width, int height, int components) {
  testing::JpegParts parts;
  parts.width = width;
  parts.height = height;
  parts.components = components;
  if (components == 4) parts.adobeTransform = 0;
  return testing::buildJpeg(parts);
}

// Repeats the ID calculation outside the library: SHA-256 over the pinned time as text followed by
// the bytes 0 to 31. The seed must match the clock and random source of the pinned options
// exactly, fraction digits included.
std::string expectedIdHex() {
  std::string seed = "2026-12-16T13:00:00.000000";
  Bytes data(seed.begin(), seed.end());
  for (int i = 0; i < 32; ++i) data.push_back(static_cast<std::uint8_t>(i));
  std::uint8_t digest[32];
  SHA256(data.data(), data.size(), digest);
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  for (auto d : digest) {
    // The high half of the byte goes first, so 0x2F becomes "2f" and 32 bytes give 64 digits.
    hex += kHex[d >> 4];
    hex += kHex[d & 15];
  }
  return hex;
}

// The generation is always 0. The line breaks count towards the offsets of all later objects, so
// they must match the writer exactly.
std::string object(int number, const std::string& body) {
  return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

// The line break before endstream is not part of the data, so callers give /Length as the size of
// the data alone.
std::string streamObject(int number, const std::string& dict, const std::string& data) {
  return std::to_string(number) + " 0 obj\n" + dict + "stream\n" + data + "\nendstream\nendobj\n";
}

// Cross-reference data: 1-byte type, w-byte offset, 1-byte generation.
std::string xrefData(const std::vector<std::size_t>& offsets, int w) {
  // Object 0 is the head of the free list: type 0 and all other fields zero, hence 2 + w zero
  // bytes.
  std::string d(static_cast<std::size_t>(2 + w), '\0');
  for (auto o : offsets) {
    d += '\x01';
    // The high byte goes first: offset 300 with w = 2 is written as 01 2C.
    for (int k = w - 1; k >= 0; --k) d += static_cast<char>((o >> (8 * k)) & 0xFF);
    d += '\0';
  }
  return d;
}

// The second line is a PDF comment with bytes above 127, the usual sign to other tools that the
// file is binary. The text is split so that no hex escape can swallow the characters after it.
const std::string kHeader =
    std::string("%PDF-1.5\n") + "\x25\xC2\xA5\xC2\xB1\xC3\xAB\n" + "% ardentis PDF writer\n";

// Numbers here: page tree 1, catalog 2, page 3, its content stream 4, image 5 and the
// cross-reference stream 6.
TEST(PdfFileTest, OnePageDocumentWithJpegIsWrittenByteForByte) {
  PdfDocument doc(testing::pinnedOptions());
  auto& page = doc.make<PdfPage>(PdfPageFormat::a4());
  PdfGraphics& g = page.getGraphics();
  Bytes jpeg = tinyJpeg(40, 30, 3);
  auto& image = PdfImage::jpeg(doc, jpeg);
  g.drawImage(image, 0, 0, 10, 10);

  Bytes pdf = doc.save();

  // Each operator ends with a space, the last one too, and that space counts in /Length.
  const std::string content = "q 10 0 0 10 0 0 cm /I5 Do Q ";
  std::vector<std::string> objects = {
      object(1, "<</Type/Pages/Kids[3 0 R]/Count 1>>"),
      object(2, "<</Type/Catalog/Version/1.7/Pages 1 0 R/PageMode/UseNone>>"),
      object(3,
             "<</Type/Page/Resources<</ProcSet[/PDF/Text/ImageB/ImageC]/XObject<</I5 5 0 R>>>>"
             "/Parent 1 0 R/MediaBox[0 0 595.27559 841.88976]/Contents 4 0 R>>"),
      streamObject(4, "<</Length " + std::to_string(content.size()) + ">>", content),
      streamObject(5,
                   "<</Type/XObject/Subtype/Image/Width 40/Height 30/BitsPerComponent 8/Name/I5"
                   "/Intent/RelativeColorimetric/Filter/DCTDecode/ColorSpace/DeviceRGB/Length " +
                       std::to_string(jpeg.size()) + ">>",
                   text(jpeg)),
  };
  std::string expected = kHeader;
  std::vector<std::size_t> offsets;
  for (auto& o : objects) {
    // Taken before the object is appended, so it is the position of the object's first digit.
    offsets.push_back(expected.size());
    expected += o;
  }
  const std::size_t xrefAt = expected.size();
  // The cross-reference stream lists itself, so its own position is the last entry and /Size is 7
  // for objects 0 to 6.
  offsets.push_back(xrefAt);
  // This stream comes last in the file, so its offset is the largest and sets the field width for
  // all entries. Two bytes reach 65535, more than this file needs.
  const int w = xrefAt < 256 ? 1 : 2;
  const std::string id = "<" + expectedIdHex() + ">";
  std::string data = xrefData(offsets, w);
  expected +=
      streamObject(6,
                   "<</ID[" + id + id + "]/Root 2 0 R/Type/XRef/Size 7/W[1 " + std::to_string(w) +
                       " 1]/Length " + std::to_string(data.size()) + ">>",
                   data);
  expected += "startxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
  EXPECT_EQ(text(pdf), expected);
  // Seven entries of 2 + w bytes each: 28 bytes when w is 2.
  EXPECT_EQ(data.size(), 7u * (2 + w));

  auto check = testing::qpdfCheck("one_page.pdf", pdf);
  EXPECT_EQ(check.status, 0) << check.output;
}

// A save must work on prepared copies. If it wrote /Parent, /MediaBox or the dropped stream back
// into the objects, the second save or the checks on the dictionaries below would differ.
TEST(PdfFileTest, SaveLeavesTheDocumentAsItWas) {
  PdfDocument doc(testing::pinnedOptions());
  auto& page = doc.make<PdfPage>(PdfPageFormat::a4());
  page.getGraphics();  // nothing drawn: dropped by the save
  Bytes first = doc.save();
  Bytes second = doc.save();
  EXPECT_EQ(first, second);
  EXPECT_EQ(page.params().toString(), "<</Type/Page>>");
  // The save left this stream out of the file, but that choice belongs to the one save: the
  // object's own flag stays set, so later drawing can still be written.
  EXPECT_TRUE(page.contents()[0]->inUse);
  EXPECT_EQ(doc.catalog().params().toString(), "<</Type/Catalog>>");
}

// Dropping object 4 leaves a gap in the numbers. /Index then lists two runs, four objects from 0
// and three from 5, while /Size stays 8, one above the highest number, because numbers are not
// closed up.
TEST(PdfFileTest, DroppedContentStreamSplitsTheIndex) {
  PdfDocument doc(testing::pinnedOptions());
  auto& page = doc.make<PdfPage>(PdfPageFormat::a4());
  page.getGraphics().reset();              // object 4: only the reset, so not drawn on
  PdfImage::jpeg(doc, tinyJpeg(2, 2, 1));  // 5
  PdfImage::jpeg(doc, tinyJpeg(2, 2, 4));  // 6
  std::string pdf = text(doc.save());
  EXPECT_NE(pdf.find("/Type/XRef/Size 8/Index[0 4 5 3]/W[1 2 1]"), std::string::npos) << pdf;
  EXPECT_EQ(pdf.find("\n4 0 obj"), std::string::npos);
  EXPECT_NE(pdf.find("\n7 0 obj"), std::string::npos);
  // With its only content stream dropped, the page has neither /Contents nor /Resources.
  EXPECT_NE(pdf.find("<</Type/Page/Parent 1 0 R/MediaBox[0 0 595.27559 841.88976]>>"),
            std::string::npos);
  auto check = testing::qpdfCheck("index.pdf", bytes(pdf));
  EXPECT_EQ(check.status, 0) << check.output;
}

// Tests both sides of each step in field width: 255 is the last offset that fits in one byte and
// 256 the first that needs two; 65535 and 65536 do the same for two and three.
TEST(PdfFileTest, XrefFieldWidthFollowsItsOffset) {
  for (std::size_t target : {255u, 256u, 65535u, 65536u}) {
    bool found = false;
    // The position of the cross-reference stream depends on the padding and on the number of
    // digits in /Length, so the loop tries paddings until it hits the target. It starts 300 bytes
    // below, since the rest of the file before that stream is shorter than this. Small targets
    // start at 0, as the unsigned subtraction would wrap.
    for (std::size_t pad = target > 300 ? target - 300 : 0; pad < target && !found; ++pad) {
      PdfDocument doc(testing::pinnedOptions());
      auto& filler = doc.make<PdfObjectStream>();
      filler.buffer().putBytes(Bytes(pad, 'x'));
      std::string pdf = text(doc.save());
      // Ten is the length of the keyword with its line break; the number parse stops at the next
      // line break.
      std::size_t start = std::stoul(pdf.substr(pdf.rfind("startxref\n") + 10));
      if (start != target) continue;
      found = true;
      const int w = target < 256 ? 1 : target < 65536 ? 2 : 3;
      EXPECT_NE(pdf.find("/W[1 " + std::to_string(w) + " 1]"), std::string::npos) << target;
      // The filler is object 3, so the cross-reference stream gets number 4.
      EXPECT_EQ(pdf.substr(start, 8), "4 0 obj\n");
      auto check = testing::qpdfCheck("width.pdf", bytes(pdf));
      EXPECT_EQ(check.status, 0) << check.output;
    }
    EXPECT_TRUE(found) << target;
  }
}

TEST(PdfFileTest, EmptyDocumentAndDocumentId) {
  PdfDocument doc(testing::pinnedOptions());
  // The constructor has already made the page tree (1) and the catalog (2).
  EXPECT_EQ(doc.nextSerial(), 3);
  std::string pdf = text(doc.save());
  EXPECT_NE(pdf.find("1 0 obj\n<</Type/Pages/Kids[]/Count 0>>\nendobj\n"), std::string::npos);
  EXPECT_NE(pdf.find("/ID[<" + expectedIdHex() + "><" + expectedIdHex() + ">]"), std::string::npos);
  EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
  auto check = testing::qpdfCheck("empty.pdf", bytes(pdf));
  EXPECT_EQ(check.status, 0) << check.output;

  // Default clock and random source: a fresh ID per document.
  PdfDocument a;
  PdfDocument b;
  // The ID is kept as the raw 32-byte digest; the file holds it as 64 hex digits.
  EXPECT_EQ(a.documentID().size(), 32u);
  EXPECT_NE(a.documentID(), b.documentID());
  // The ID is fixed once per document, so asking again must not draw new random bytes.
  EXPECT_EQ(a.documentID(), a.documentID());
  EXPECT_NE(a.serialNumber(), b.serialNumber());
}

// The page is object 3, its content 4, the image 5 and the image's soft mask 6; the stream lookups
// below rely on these numbers.
TEST(PdfFileTest, RealZlibStreamsInflateToTheirContent) {
  PdfDocument doc;  // default deflate: zlib level 6
  auto& page = doc.make<PdfPage>(PdfPageFormat::a4());
  PdfGraphics& g = page.getGraphics();
  for (int i = 0; i < 50; ++i) {
    g.moveTo(0, i);
    g.lineTo(100, i);
  }
  g.strokePath();
  Bytes rgba;
  for (int i = 0; i < 64 * 64; ++i) {
    // Red is the pixel index modulo 256, so a shifted or reordered plane would show in the check
    // of pixel 300.
    rgba.insert(rgba.end(), {static_cast<std::uint8_t>(i), 0x80, 0x10, 0xFF});
  }
  auto& image = PdfImage::fromPixels(doc, 64, 64, rgba);
  g.drawImage(image, 10, 10, 64, 64);
  Bytes pdf = doc.save();
  std::string s = text(pdf);
  // Compressed streams are written as raw bytes, without a text encoding around them.
  EXPECT_EQ(s.find("/ASCII85Decode"), std::string::npos);

  std::string content = text(testing::inflate(testing::streamData(pdf, 4)));
  // Sixteen characters take in the first line segment and the start of the second, which begins
  // again at x = 0.
  EXPECT_EQ(content.substr(0, 16), "0 0 m 100 0 l 0 ");
  EXPECT_TRUE(content.ends_with("S q 64 0 0 64 10 10 cm /I5 Do Q ")) << content;
  Bytes rgb = testing::inflate(testing::streamData(pdf, 5));
  ASSERT_EQ(rgb.size(), 64u * 64 * 3);
  // Three bytes per pixel put pixel 300 at byte 900, with red 300 - 256 = 44.
  EXPECT_EQ(rgb[3 * 300], 300 % 256);
  EXPECT_EQ(rgb[3 * 300 + 1], 0x80);
  Bytes alpha = testing::inflate(testing::streamData(pdf, 6));
  // The mask is written even though every pixel is opaque.
  EXPECT_EQ(alpha, Bytes(64 * 64, 0xFF));

  auto check = testing::qpdfCheck("zlib.pdf", pdf);
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
}

// Each getGraphics call adds a new content stream: the first page owns 5 and 6, the image is 7 and
// the second page owns 8. Two streams are listed as an array, a single one as a plain reference.
TEST(PdfPageTest, ContentsResourcesAndKids) {
  PdfDocument doc(testing::pinnedOptions());
  auto& first = doc.make<PdfPage>(PdfPageFormat::a4());
  auto& second = doc.make<PdfPage>(PdfPageFormat::a4().copyWith(100, 200));
  // The stroke marks the stream as drawn on; without it the stream would be dropped and /Contents
  // would shrink.
  first.getGraphics().strokePath();
  first.getGraphics().strokePath();
  auto& image = PdfImage::jpeg(doc, tinyJpeg(1, 1, 3));
  PdfGraphics& g = second.getGraphics();
  g.drawImage(image, 0, 0, 1, 1);
  // A second use of the same image adds no second /XObject entry.
  g.drawImage(image, 1, 1, 1, 1);
  // Resources set by hand are merged with the page's own: /PDF is already there and is not
  // repeated, /Extra keeps its place, and the missing names follow.
  second.params().set("/Resources",
                      std::make_shared<PdfDict>(std::vector<PdfDict::Entry>{
                          {"/ProcSet", std::make_shared<PdfArray>(std::vector<PdfDataRef>{
                                           std::make_shared<PdfName>("/PDF"),
                                           std::make_shared<PdfName>("/Extra")})}}));
  PdfSaveState state;
  EXPECT_EQ(doc.catalog().pageList().prepare(state)->toString(),
            "<</Type/Pages/Kids[3 0 R 4 0 R]/Count 2>>");
  EXPECT_EQ(first.prepare(state)->toString(),
            "<</Type/Page/Resources<</ProcSet[/PDF/Text/ImageB/ImageC]>>/Parent 1 0 R"
            "/MediaBox[0 0 595.27559 841.88976]/Contents[5 0 R 6 0 R]>>");
  EXPECT_EQ(second.prepare(state)->toString(),
            "<</Type/Page/Resources<</ProcSet[/PDF/Extra/Text/ImageB/ImageC]"
            "/XObject<</I7 7 0 R>>>>/Parent 1 0 R/MediaBox[0 0 100 200]/Contents 8 0 R>>");
  auto check = testing::qpdfCheck("pages.pdf", doc.save());
  EXPECT_EQ(check.status, 0) << check.output;
}

// The flag may change how the file is produced, never its bytes.
TEST(PdfFileTest, BalancedOutputWritesTheSameBytes) {
  PdfDocument doc(testing::pinnedOptions());
  auto& page = doc.make<PdfPage>(PdfPageFormat::a4());
  page.getGraphics().strokePath();
  EXPECT_EQ(doc.save(true), doc.save(false));
}

// Drives the table by hand, because asking for version 1.4 makes it write the plain text table
// instead of a cross-reference stream.
TEST(PdfFileTest, ClassicTableLayout) {
  PdfDocument doc(testing::pinnedOptions());
  auto& page = doc.make<PdfPage>(PdfPageFormat::a4());
  page.getGraphics();  // 4: dropped, so the table has two blocks
  auto& filler = doc.make<PdfObjectStream>();
  filler.buffer().putString("x");
  PdfXrefTable table(doc.nextSerial());
  PdfSaveState state;
  for (auto& object : doc.objects()) {
    // The state starts with nothing dropped, and preparing the page is what drops its undrawn
    // stream. The check therefore has to run inside the loop, just before each object, and not in
    // a pass of its own beforehand.
    if (state.isInUse(object->objectNumber())) {
      auto prepared = object->prepare(state);
      table.add(*object, prepared);
    }
  }
  // A copy, so the version change does not reach the document's own settings.
  PdfSettings settings = *doc.settings();
  settings.version = PdfVersion::pdf_1_4;
  PdfStream stream;
  table.output(doc.catalog(), stream, settings);
  std::string pdf = text(stream.output());
  // The word startxref ends in the same letters, but it stands after the table, so the first match
  // is the table itself.
  std::size_t xref = pdf.find("xref\n");
  ASSERT_NE(xref, std::string::npos);
  EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.4\n");
  // Blocks "0 4" (free head, objects 1 to 3) and "5 1"; 20-byte entry lines.
  std::vector<std::string> lines;
  std::size_t at = xref;
  while (at < pdf.find("trailer")) {
    std::size_t end = pdf.find('\n', at);
    lines.push_back(pdf.substr(at, end - at + 1));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "xref\n");
  EXPECT_EQ(lines[1], "0 4\n");
  EXPECT_EQ(lines[2], "0000000000 65535 f \n");
  EXPECT_EQ(lines[6], "5 1\n");
  for (int i : {3, 4, 5, 7}) {
    EXPECT_EQ(lines[i].size(), 20u);
    EXPECT_EQ(lines[i].substr(10), " 00000 n \n");
    std::size_t offset = std::stoul(lines[i].substr(0, 10));
    EXPECT_EQ(pdf.substr(offset, 8), std::to_string(i == 7 ? 5 : i - 2) + " 0 obj\n");
  }
  EXPECT_NE(
      pdf.find("trailer\n<</Root 2 0 R/Size 6>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n"),
      std::string::npos)
      << pdf;
  auto check = testing::qpdfCheck("classic.pdf", stream.output());
  EXPECT_EQ(check.status, 0) << check.output;
}

TEST(PdfPageTest, TextForms) {
  PdfDocument doc(testing::pinnedOptions());
  EXPECT_EQ(doc.catalog().toString(), "PdfCatalog <</Type/Catalog>>");
  EXPECT_EQ(toString(PdfPageMode::none), "PdfPageMode.none");
  EXPECT_EQ(toString(PdfPageRotation::none), "PdfPageRotation.none");
  EXPECT_EQ(PdfXref(3, 0, 1520).toString(), "3 0 obj inUse 1520");
  // Entries at the same offset are equal even when their object numbers differ.
  EXPECT_TRUE(PdfXref(3, 0, 10).equals(PdfXref(4, 0, 10)));
  EXPECT_EQ(toString(PdfStringFormat::literal), "PdfStringFormat.literal");
}

}  // namespace
}  // namespace tp_pdf
