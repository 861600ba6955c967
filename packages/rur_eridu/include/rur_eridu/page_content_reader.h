#pragma once

#include <vector>

#include "rur_eridu/pdf_filters.h"
#include "rur_eridu/x_page.h"

namespace rur_eridu {

class PDFObjecter;

// The content steps of a page, run by the document view after the boxes:
// 1. the page's resources give the separation colour spaces and the extended
//    graphics states (a form's are added when the page draws it), and with
//    those of the forms they name the colour the content starts in;
// 2. the content streams are joined;
// 3. GraphicsParser runs them and collects the painted paths;
// 4. with a bleed box, only the paths that reach into it are kept.
// Broken content, too few operands or an unreadable colour space cut the
// page, told; the other errors leave run().
class PageContentReader : public PageContentSteps {
 public:
  void run(XPage& page, const PDFObjecter& objecter, ContentBudget& budget) const override;

  // Step 1 for the page's resource dictionary; each dictionary, and each
  // form it names, is walked once for all the pages that draw on `budget`.
  static void parseDictionary(XPage& page, const PdfValue* resources, const PDFObjecter& objecter,
                              ContentBudget* budget = nullptr);
  // The page lists what a resource dictionary names (a form's, when drawn).
  static void useResources(XPage& page, const PdfValue* resources, const PDFObjecter& objecter,
                           ContentBudget& budget);
  // The content stream objects of a page, in order; each reference listed
  // is charged to `budget`, and a spent budget collects none.
  static std::vector<PDFObject*> collectContentObjects(const XPage& page,
                                                       const PDFObjecter& objecter,
                                                       ContentBudget& budget);
};

}  // namespace rur_eridu
