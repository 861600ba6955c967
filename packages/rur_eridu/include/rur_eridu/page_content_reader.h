#pragma once

#include <vector>

#include "rur_eridu/pdf_filters.h"
#include "rur_eridu/x_page.h"

namespace rur_eridu {

class PDFObjecter;

// The content steps of a page, run by the document view after the boxes:
// 1. the resources (the page's and, first, those of its forms) give the
//    separation colour spaces and the extended graphics states;
// 2. the content streams are joined;
// 3. GraphicsParser runs them and collects the painted paths;
// 4. with a bleed box, only the paths that reach into it are kept.
// The errors of the colour spaces and the interpreter leave run().
class PageContentReader : public PageContentSteps {
 public:
  void run(XPage& page, const PDFObjecter& objecter, ContentBudget& budget) const override;

  // Step 1 for one resource dictionary (the page's, or a form's own); each
  // dictionary is read once for all the pages that draw on `budget`.
  static void parseDictionary(XPage& page, const PdfValue* resources, const PDFObjecter& objecter,
                              ContentBudget* budget = nullptr);
  // The content stream objects of a page, in order.
  static std::vector<PDFObject*> collectContentObjects(const XPage& page,
                                                       const PDFObjecter& objecter);
};

}  // namespace rur_eridu
