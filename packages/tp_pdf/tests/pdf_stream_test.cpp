// Streamed output and prepared images: a long document written piece by
// piece is a valid file with every page, the data of written objects is let
// go, and images prepared on other threads embed as the same bytes.
#include <gtest/gtest.h>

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
    rgba.insert(rgba.end(), {static_cast<std::uint8_t>(seed + i), static_cast<std::uint8_t>(i * 7),
                             seed, 255});
  }
  return encodeRgbaPng(width, height, rgba);
}

// A page showing one image, through the layout layer as the run builds sheets.
std::unique_ptr<Page> imagePage(std::shared_ptr<ImageProvider> image) {
  return std::make_unique<Page>(PageTheme{}, [image](const Context&) -> std::unique_ptr<Widget> {
    return std::make_unique<FullPage>(
        true, std::make_unique<Positioned>(
                  10, 10, std::make_unique<Image>(image, BoxFit::fitWidth, Alignment::center(),
                                                  100.0, 50.0)));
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
  auto pages = testing::run("qpdf --show-npages '" + testing::writeTemp("n.pdf", file).string() + "'");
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

}  // namespace
}  // namespace tp_pdf
