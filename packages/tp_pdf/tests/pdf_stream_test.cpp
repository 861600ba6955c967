// Streamed output and prepared images: a long document written piece by
// piece is a valid file with every page, the data of written objects is let
// go, and images prepared on other threads (reusing their buffers or not)
// embed as the same bytes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <future>

#include "test_support.h"
#include "tp_pdf/pdf_image.h"
#include "tp_pdf/widgets.h"

namespace tp_pdf {
namespace {

using testing::encodeRgbaPng;

Bytes somePng(int width, int height, std::uint8_t seed) {
  Bytes rgba;
  for (int i = 0; i < width * height; ++i) {
    rgba.insert(rgba.end(),
                {static_cast<std::uint8_t>(seed + i), static_cast<std::uint8_t>(i * 7), seed, 255});
  }
  return encodeRgbaPng(width, height, rgba);
}

// A page showing one image, through the layout layer as the run builds sheets.
std::unique_ptr<Page> imagePage(std::shared_ptr<ImageProvider> image) {
  return std::make_unique<Page>(PageTheme{}, [image](const Context&) -> std::unique_ptr<Widget> {
    return std::make_unique<FullPage>(
        true,
        std::make_unique<Positioned>(
            10, 10,
            std::make_unique<Image>(image, BoxFit::fitWidth, Alignment::center(), 100.0, 50.0)));
  });
}

TEST(PdfStreamTest, StreamedDocumentIsCompleteAndLetsWrittenDataGo) {
  Document document(testing::pinnedOptions(defaultDeflate));
  Bytes file;
  int chunks = 0;
  document.beginStreaming([&](std::span<const std::uint8_t> bytes) {
    file.insert(file.end(), bytes.begin(), bytes.end());
    ++chunks;
  });
  auto shared = std::make_shared<MemoryImage>(somePng(8, 4, 1));
  for (int sheet = 0; sheet < 5; ++sheet) {
    // Sheet 0 and 4 show the same image: it is embedded once and referenced again.
    auto image = sheet % 4 == 0 ? shared : std::make_shared<MemoryImage>(somePng(8, 4, sheet * 9));
    document.addPage(imagePage(image));
    document.flush();
    // Everything made so far is in the file; its stream data is gone.
    for (const auto& object : document.document().objects()) {
      auto* stream = dynamic_cast<PdfObjectStream*>(object.get());
      if (stream && stream->sealed()) {
        EXPECT_EQ(stream->buffer().capacity(), 0u);
      }
    }
  }
  const std::size_t beforeFinish = file.size();
  document.finish();
  EXPECT_GT(beforeFinish, 0u);
  EXPECT_GE(chunks, 6);
  const std::string pdf = testing::text(file);
  EXPECT_EQ(pdf.substr(0, 9), "%PDF-1.5\n");
  EXPECT_TRUE(pdf.ends_with("%%EOF\n"));
  auto check = testing::qpdfCheck("streamed.pdf", file);
  EXPECT_EQ(check.status, 0) << check.output;
  auto pages =
      testing::run("qpdf --show-npages '" + testing::writeTemp("n.pdf", file).string() + "'");
  EXPECT_EQ(pages.output, "5\n");
  // Four distinct images, each with its soft mask.
  std::size_t images = 0;
  for (auto at = pdf.find("/Subtype/Image"); at != std::string::npos;
       at = pdf.find("/Subtype/Image", at + 1)) {
    ++images;
  }
  EXPECT_EQ(images, 8u);
  EXPECT_THROW(document.document().save(), std::logic_error);
}

TEST(PdfStreamTest, PreparedImagesEmbedAsTheSameBytes) {
  const std::vector<Bytes> files = {somePng(300, 200, 3), somePng(5, 7, 200)};
  auto build = [&](bool prepared) {
    PdfDocument document(testing::pinnedOptions(defaultDeflate));
    auto& page = document.make<PdfPage>(PdfPageFormat::a4());
    std::vector<std::future<PdfPreparedImage>> ready;
    for (const Bytes& png : files) {
      ready.push_back(std::async(std::launch::async, [&document, &png] {
        return prepareImageFile(png, *document.settings());
      }));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      PdfImage& image = prepared ? PdfImage::fromPrepared(document, ready[i].get())
                                 : PdfImage::file(document, files[i]);
      page.getGraphics().drawImage(image, 0, 0, 100, 100);
    }
    return document.save();
  };
  const Bytes direct = build(false);
  EXPECT_EQ(build(true), direct);
  EXPECT_THROW(prepareImageFile(testing::bytes("not an image"), PdfSettings{}), PdfException);
}

// Pixels that do not compress, so the compressed stream outgrows any small
// first buffer (and the writer falls back to ASCII85 for them).
Bytes noisePng(int width, int height, bool translucent) {
  Bytes rgba;
  std::uint32_t state = 12345;
  for (int i = 0; i < width * height * 4; ++i) {
    state = state * 1103515245u + 12345u;
    rgba.push_back(static_cast<std::uint8_t>(state >> 24));
    if (i % 4 == 3 && !translucent) rgba.back() = 255;
  }
  return encodeRgbaPng(width, height, rgba);
}

// 8-bit RGB without alpha, rows unfiltered.
Bytes rgbPng(int width, int height) {
  Bytes rows;
  for (int y = 0; y < height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < width * 3; ++x) rows.push_back(static_cast<std::uint8_t>(x * 11 + y));
  }
  return testing::encodePng(width, height, 8, 2, rows);
}

// A fresh compressor, as the writer's output is defined.
Bytes zlibLevel6(std::span<const std::uint8_t> data) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&zs, static_cast<uLong>(data.size())));
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

TEST(PdfStreamTest, ReusedCompressorGivesTheBytesOfAFreshOne) {
  const Bytes noise = decodePng(noisePng(160, 120, false))->rgb;
  const std::vector<Bytes> inputs = {Bytes{}, testing::bytes("q 1 0 0 1 0 0 cm Q"), noise,
                                     Bytes(300000, 0xFF), testing::bytes("after a big one")};
  // Twice over on this thread, then on another: one compressor per thread.
  for (int round = 0; round < 2; ++round) {
    for (const Bytes& input : inputs) EXPECT_EQ(defaultDeflate(input), zlibLevel6(input));
  }
  std::async(std::launch::async, [&] {
    for (const Bytes& input : inputs) EXPECT_EQ(defaultDeflate(input), zlibLevel6(input));
  }).get();
}

TEST(PdfStreamTest, ImagesPreparedWithReusedBuffersEmbedAsTheSameBytes) {
  // Opaque images of one size share their mask; a translucent one has its
  // own; a plain RGB file is read straight into the colour plane; noise
  // exercises large streams and the ASCII85 fallback.
  const std::vector<Bytes> files = {
      somePng(40, 30, 1), somePng(40, 30, 2), noisePng(90, 60, true), noisePng(160, 120, false),
      somePng(40, 30, 1), rgbPng(6, 4),       somePng(5, 7, 200)};
  auto build = [&](bool reused) {
    PdfDocument document(testing::pinnedOptions(defaultDeflate));
    auto& page = document.make<PdfPage>(PdfPageFormat::a4());
    PdfImageScratch scratch;
    for (const Bytes& png : files) {
      PdfImage& image = reused ? PdfImage::fromPrepared(
                                     document, prepareImageFile(png, document.settings(), scratch))
                               : PdfImage::file(document, png);
      page.getGraphics().drawImage(image, 0, 0, 100, 100);
    }
    return document.save();
  };
  const Bytes direct = build(false);
  EXPECT_EQ(build(true), direct);
  auto check = testing::qpdfCheck("scratch.pdf", direct);
  EXPECT_EQ(check.status, 0) << check.output;
  PdfImageScratch scratch;
  EXPECT_THROW(
      prepareImageFile(testing::bytes("not a PNG"), std::make_shared<PdfSettings>(), scratch),
      PdfException);
  Bytes truncated = files[0];
  truncated.resize(truncated.size() / 2);
  EXPECT_THROW(prepareImageFile(truncated, std::make_shared<PdfSettings>(), scratch), PdfException);
}

}  // namespace
}  // namespace tp_pdf
