// PNG decoding: any input decodes to consistent planes or to nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tp_pdf/pdf_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  tp_pdf::PdfDecodeLimits limits;
  limits.maxPixels = 1 << 22;  // keeps each run fast; the checks are the same
  auto header = tp_pdf::readPngHeader(bytes, limits);
  auto planes = tp_pdf::decodePng(bytes, limits);
  if (planes) {
    const std::size_t pixels = static_cast<std::size_t>(planes->width) * planes->height;
    if (!header || header->width != planes->width || header->height != planes->height ||
        planes->rgb.size() != pixels * 3 || planes->alpha.size() != pixels) {
      std::abort();
    }
  }
  return 0;
}
