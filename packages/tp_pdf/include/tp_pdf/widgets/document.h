// Entry points of the layout layer: a Document of Pages, each built from a
// callback that returns the page's root element.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tp_pdf/pdf_document.h"
#include "tp_pdf/widgets/widget.h"

namespace tp_pdf {

enum class PageOrientation { natural, landscape, portrait };
std::string toString(PageOrientation o);

struct PageTheme {
  PdfPageFormat pageFormat = PdfPageFormat::a4();
  PageOrientation orientation = PageOrientation::natural;
  bool clip = false;  // not read by the layout
  // Every page format of this system carries 2 cm margins.
  EdgeInsets margin() const { return EdgeInsets::all(2.0 * PdfPageFormat::cm); }
};

class Document;

class Page {
 public:
  using BuildCallback = std::function<std::unique_ptr<Widget>(const Context&)>;

  Page(PageTheme pageTheme, BuildCallback build);

  const PageTheme& pageTheme() const { return pageTheme_; }
  PdfPage* pdfPage() const { return pdfPage_; }
  // The generated page's format, else the theme's.
  PdfPageFormat pageFormat() const;
  EdgeInsets resolvedMargin() const { return pageTheme_.margin(); }

  void generate(Document& document);
  void postProcess(Document& document);
  PdfPoint layout(Widget& root, const Context& context, const BoxConstraints& constraints);
  void paint(Widget& root, const Context& context);

 private:
  PageTheme pageTheme_;
  BuildCallback build_;
  PdfPage* pdfPage_ = nullptr;
};

class Document {
 public:
  explicit Document(PdfDocumentOptions options = {});

  // Generates the page's PDF page at once.
  void addPage(std::unique_ptr<Page> page);
  // Lays out and paints every page once (first call only), then serialises.
  // Synchronous: callers already run in the background worker of the run.
  Bytes save();

  // Streamed output for long documents (see PdfDocument::beginStreaming):
  // after beginStreaming, flush() lays out and paints the pages added since
  // the last flush and writes them with their images to the sink; finish()
  // flushes and ends the file. save() is not available on such a document.
  void beginStreaming(PdfByteSink sink);
  void flush();
  void finish();

  PdfDocument& document() { return *document_; }
  const std::vector<std::unique_ptr<Page>>& pages() const { return pages_; }
  bool laidOut() const { return laidOut_; }

 private:
  void layOutPending();

  std::unique_ptr<PdfDocument> document_;
  std::vector<std::unique_ptr<Page>> pages_;
  bool laidOut_ = false;
  std::size_t laidOutPages_ = 0;
};

}  // namespace tp_pdf
