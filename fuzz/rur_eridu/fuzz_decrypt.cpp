// Encrypted files opened with the empty password: the /Encrypt dictionary,
// the key checks and every decrypted string and stream, from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "rur_eridu/page_content_reader.h"
#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rur_eridu;
  ReaderOptions options;
  options.sink = ReaderDiagnostics::quiet();
  options.limits.maxStreamOutput = 1 << 22;
  options.limits.maxDocumentOutput = 1 << 24;
  options.limits.maxContentOperators = 100'000;
  try {
    Byter bytes(data, size);
    PDFTokenizer tokenizer(bytes);
    PDFObjecter objecter(0, tokenizer, false, options);
    if (objecter.needsPassword()) return 0;
    objecter.forEachObject([](PDFObject& o) {
      (void)o.dictionary().parsed().toText();
      if (o.hasStream()) (void)o.getData(true);
    });
    const PageContentReader steps;
    (void)XExtractor(objecter, &steps).extract();
  } catch (const std::exception&) {
    // Typed errors and content the reader cannot follow end the read by design.
  }
  return 0;
}
