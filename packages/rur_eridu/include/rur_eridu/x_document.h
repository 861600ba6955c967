#pragma once

#include <optional>
#include <vector>

#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_page.h"

namespace rur_eridu {

// The pages of one document in document order, from the page tree of a
// catalog. Without content steps the pages carry boxes and rotation only.
// A cycle, a node met twice or a tree deeper than the limit throws ReaderError.
// The content of every view draws on a budget of its own (ReaderLimits).
class XDocument {
 public:
  XDocument(const PDFObject* catalog, const PDFObjecter& objecter,
            const PageContentSteps* steps = nullptr);

  const PDFObject* catalog;
  std::vector<XPage> pages;
  const PDFDictionary* info;
  // What the content steps used of this view's budgets.
  ContentBudget contentBudget;
  // The index in `pages` of the first page whose content is incomplete: a cut
  // (a budget, the kept-memory ceiling, the stream limit), after which no
  // later page has content, or a form left out (the rest read). None when all
  // content was read.
  std::optional<std::size_t> contentIncompleteFrom;
  std::string toString() const { return "XDocument()"; }
};

class XExtractor {
 public:
  explicit XExtractor(const PDFObjecter& objecter, const PageContentSteps* steps = nullptr)
      : objecter(objecter), steps_(steps) {}
  // The trailer's /Root when that is a catalog, else the first object of
  // type /Catalog in table order; nullptr when there is none.
  const PDFObject* catalog() const;
  XDocument extract() const;

  const PDFObjecter& objecter;

 private:
  const PageContentSteps* steps_;
};

}  // namespace rur_eridu
