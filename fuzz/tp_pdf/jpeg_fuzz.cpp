// JPEG marker scan and EXIF reader: any input either gives a header or a
// typed failure, never an out-of-bounds read.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tp_pdf/pdf_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  try {
    tp_pdf::PdfJpegInfo info(bytes);
    (void)info.toString();  // every derived value
    (void)info.isCMYKInverted();
  } catch (const tp_pdf::PdfException&) {
  } catch (const tp_pdf::PdfRangeError&) {
  }
  try {
    (void)tp_pdf::readExif(bytes);
  } catch (const tp_pdf::PdfException&) {
  } catch (const tp_pdf::PdfRangeError&) {
  }
  return 0;
}
