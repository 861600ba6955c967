// The content interpreter on arbitrary content bytes. The first line of the
// input is the page's resource dictionary (entries without "<<" ">>"); the
// rest is the content stream, which is also the content of the form /Fm0, so
// forms that draw themselves come up often. The content is also cut in pieces
// (of a size the first byte picks), which must give the tokens of the whole.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "content_cutter.h"
#include "pdf_fixture_builder.h"
#include "rur_eridu/graphics_parser.h"
#include "rur_eridu/page_content_reader.h"
#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_document.h"

namespace {

std::string pdfOf(const std::string& resources, const std::string& content) {
  pdf_fixtures::PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /TrimBox [9 9 586 833] "
           "/BleedBox [3 3 592 839] /Contents 4 0 R /Resources << /XObject << /Fm0 10 0 R "
           "/Im0 13 0 R >> /ExtGState << /GS0 11 0 R >> /ColorSpace << /CS0 12 0 R >> " +
               resources + " >> >>");
  b.stream(4, "", content);
  b.stream(10, "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources 14 0 R", content);
  b.object(11, "<< /Type /ExtGState /LW 2 /LC 1 /LJ 2 /ML 4 /BM /Multiply >>");
  b.object(12, "[/Separation /Spot#20A /DeviceCMYK << /FunctionType 2 /C1 [0 1 0 0] >>]");
  b.stream(13, "/Type /XObject /Subtype /Image /Width 1 /Height 1", "x");
  b.object(14, "<< /ColorSpace << /CS1 [/Separation /All /DeviceGray 15 0 R] >> >>");
  b.object(15, "<< /FunctionType 2 /C1 [0.5] >>");
  b.classicXref("/Size 16 /Root 1 0 R");
  return b.bytes();
}

struct Cut {
  std::vector<rur_eridu::GraphicsToken> tokens;
  bool threw = false;
};

Cut cutInPieces(const std::string& content, std::size_t piece) {
  Cut cut;
  rur_eridu::ContentCutter cutter([&](rur_eridu::GraphicsToken&& t) {
    cut.tokens.push_back(std::move(t));
    return true;
  });
  try {
    for (std::size_t at = 0; at < content.size(); at += piece) {
      cutter.feed(std::string_view(content).substr(at, piece));
    }
    cutter.finish();
  } catch (const rur_eridu::ReaderError&) {
    cut.threw = true;
  }
  return cut;
}

void checkPieces(const std::string& content, std::size_t piece) {
  const Cut whole = cutInPieces(content, content.size() + 1);
  const Cut pieces = cutInPieces(content, piece);
  if (whole.threw != pieces.threw || whole.tokens != pieces.tokens) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rur_eridu;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto newline = input.find('\n');
  const std::string resources = newline == std::string::npos ? "" : input.substr(0, newline);
  const std::string content = newline == std::string::npos ? input : input.substr(newline + 1);
  checkPieces(content, size > 0 ? 1 + data[0] % 17 : 1);

  ReaderOptions options;
  options.sink = ReaderDiagnostics::quiet();
  options.limits.maxStreamOutput = 1 << 22;
  options.limits.maxDocumentOutput = 1 << 24;
  options.limits.maxContentOperators = 200'000;
  // Small enough that forms run streamed and kept paths reach their ceiling.
  options.limits.maxHeldFormBytes = 4096;
  options.limits.maxKeptBytes = 1 << 20;
  const std::string pdf = pdfOf(resources, content);
  try {
    Byter bytes(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size());
    PDFTokenizer tokenizer(bytes);
    PDFObjecter objecter(0, tokenizer, false, options);
    const PageContentReader steps;
    const XDocument doc = XExtractor(objecter, &steps).extract();
    for (const XPage& page : doc.pages) {
      for (const auto& path : page.paths) (void)path.toString();
      for (const auto& space : page.colorSpaces) (void)space->toString();
      for (const auto& set : page.colorSpaceSets) {
        for (const auto& space : *set) (void)space->toString();
      }
      for (const auto& set : page.extGStateSets) {
        for (const auto& state : *set) (void)state.toString();
      }
    }
  } catch (const std::exception&) {
    // Content the reader cannot follow ends the page with an exception by design.
  }
  return 0;
}
