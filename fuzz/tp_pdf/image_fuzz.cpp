// A page image of any bytes through the layout layer into a saved file:
// either a typed failure or a complete file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tp_pdf/widgets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tp_pdf;
  std::shared_ptr<MemoryImage> image;
  try {
    image = std::make_shared<MemoryImage>(Bytes(data, data + size));
  } catch (const PdfException&) {
    return 0;
  } catch (const PdfRangeError&) {
    return 0;
  }
  if (!image->width || static_cast<std::uint64_t>(*image->width) * image->height > (1u << 22)) {
    return 0;  // keeps each run fast
  }
  PdfDocumentOptions options;
  options.clock = [] { return std::string("2026-01-01T00:00:00"); };
  options.random = [](std::span<std::uint8_t> out) {
    for (auto& b : out) b = 0;
  };
  Document document(options);
  document.addPage(std::make_unique<Page>(PageTheme{}, [image](const Context&) {
    std::vector<std::unique_ptr<Widget>> children;
    children.push_back(std::make_unique<Positioned>(
        10, 10, std::make_unique<Image>(image, BoxFit::fitWidth, Alignment::center(), 200.0)));
    return std::make_unique<FullPage>(true, std::make_unique<Stack>(std::move(children)));
  }));
  try {
    Bytes pdf = document.save();
    const std::string tail(pdf.end() - 6, pdf.end());
    if (tail != "%%EOF\n") std::abort();
  } catch (const PdfException&) {
  }
  return 0;
}
