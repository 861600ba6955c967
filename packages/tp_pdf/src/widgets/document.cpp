/*
 * Turns build callbacks into laid-out, painted PDF pages and writes them out, either at once or as
 * a stream. Adding a page creates its PDF page immediately, but the widget tree is built, measured
 * and painted later, when saving, flushing or finishing reaches that page. A running count of
 * finished pages is shared by these paths, so no page that has been completed is built twice.
 */
#include "tp_pdf/widgets/document.h"

#include <cmath>
#include <stdexcept>

namespace tp_pdf {

std::string toString(PageOrientation o) {
  static const char* kNames[] = {"natural", "landscape", "portrait"};
  // The enumerator's value indexes the table, so the names must stay in the enum's order.
  return std::string("PageOrientation.") + kNames[static_cast<int>(o)];
}

Page::Page(PageTheme pageTheme, BuildCallback build)
    : pageTheme_(std::move(pageTheme)), build_(std::move(build)) {}

// Before generate() this is the theme's format; afterwards the PDF page's own, which postProcess()
// may have changed.
PdfPageFormat Page::pageFormat() const {
  return pdfPage_ ? pdfPage_->pageFormat : pageTheme_.pageFormat;
}

void Page::generate(Document& document) {
  pdfPage_ = &document.document().make<PdfPage>(pageTheme_.pageFormat);
}

void Page::postProcess(Document& document) {
  if (!pdfPage_) throw std::logic_error("A page was laid out before it was added");
  PdfGraphics& canvas = pdfPage_->getGraphics();
  canvas.reset();
  const EdgeInsets margin = resolvedMargin();
  const PdfPageFormat format = pageFormat();
  // Minimums are zero, so the root may be smaller than the area within the margins. An infinite
  // page height stays infinite here.
  const BoxConstraints constraints(0, format.width - margin.horizontal(), 0,
                                   format.height - margin.vertical());
  auto theme = std::make_shared<const ThemeData>(ThemeData::withFont());
  Context context = Context(canvas, document.document(), *pdfPage_).inheritFromAll({theme});
  std::unique_ptr<Widget> root = build_(context);
  if (!root) throw std::logic_error("A page's build callback returned no element");
  PdfPoint size = layout(*root, context, constraints);
  // An open-ended page gets its height only now, from the laid-out content: a 300-point box with
  // 56.69 margins gives 413.39. layout() has to see the infinite height first.
  if (std::isinf(pdfPage_->pageFormat.height)) {
    pdfPage_->pageFormat = pdfPage_->pageFormat.copyWith(size.x, size.y);
  }
  paint(*root, context);
}

PdfPoint Page::layout(Widget& root, const Context& context, const BoxConstraints& constraints) {
  root.layout(context, constraints, true);
  const EdgeInsets margin = resolvedMargin();
  const PdfPageFormat format = pageFormat();
  const PdfRect& box = *root.box;
  const double width =
      std::isinf(format.width) ? box.width + margin.left + margin.right : format.width;
  const double height =
      std::isinf(format.height) ? box.height + margin.top + margin.bottom : format.height;
  // The PDF origin is at the bottom left, so the top margin is subtracted from the page height to
  // find the box's lower edge.
  root.box = PdfRect(margin.left, height - box.height - margin.top, box.width, box.height);
  return {width, height};
}

void Page::paint(Widget& root, const Context& context) { root.paint(context); }

Document::Document(PdfDocumentOptions options)
    : document_(std::make_unique<PdfDocument>(std::move(options))) {}

void Document::addPage(std::unique_ptr<Page> page) {
  page->generate(*this);
  pages_.push_back(std::move(page));
}

void Document::layOutPending() {
  const std::size_t count = pages_.size();
  for (; laidOutPages_ < pages_.size(); ++laidOutPages_) {
    pages_[laidOutPages_]->postProcess(*this);
    // Checked after each page, as a build callback could call addPage() on this document.
    if (pages_.size() != count) {
      throw std::logic_error("Pages were added while the document was being saved");
    }
  }
}

Bytes Document::save() {
  if (!laidOut_) {
    layOutPending();
    // Set only after every page succeeded; if a page throws, the flag stays false and the counter
    // still points at that page.
    laidOut_ = true;
  }
  return document_->save();
}

void Document::beginStreaming(PdfByteSink sink) { document_->beginStreaming(std::move(sink)); }

void Document::flush() {
  // Lays out just the pages added since the previous call.
  layOutPending();
  document_->flushStreaming();
}

void Document::finish() {
  layOutPending();
  laidOut_ = true;
  document_->finishStreaming();
}

}  // namespace tp_pdf
