// Object table, page tree and page information from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "page_list.h"
#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rur_eridu;
  ReaderOptions options;
  options.sink = ReaderDiagnostics::quiet();
  options.limits.maxStreamOutput = 1 << 22;
  options.limits.maxDocumentOutput = 1 << 24;
  try {
    Byter bytes(data, size);
    PDFTokenizer tokenizer(bytes);
    PDFObjecter objecter(0, tokenizer, false, options);
    // The page list as the run reads it releases what it read; the view
    // then reads those values again.
    (void)readPages(XExtractor(objecter).catalog(), objecter);
    const XDocument doc = XExtractor(objecter).extract();
    for (const XPage& page : doc.pages) {
      (void)page.normalizedRotate();
      (void)page.mediabox.rotated(page.normalizedRotate());
    }
    // Decode every stream the way the content steps will.
    objecter.forEachObject([](PDFObject& o) {
      (void)o.getType();
      (void)o.dictionary().parsed().toText();
      if (o.hasStream()) (void)o.getData(true);
    });
    (void)objecter.info();
  } catch (const ReaderError&) {
    // A typed error is a fine answer to hostile bytes.
  }
  return 0;
}
