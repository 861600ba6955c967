#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rur_eridu/reader_diagnostics.h"
#include "rur_eridu/x_page.h"

namespace rur_eridu {

class PDFObjecter;

// What one /ColorSpace, /ExtGState or /XObject dictionary of the resources
// names, read once for the whole view.
struct ResourceCategory {
  std::vector<ColorSpaceRef> spaces;
  std::vector<XExtGState> states;
  std::shared_ptr<const XPage::ResourceNames::ColorSpaceNames> spaceNames;
  std::shared_ptr<const XPage::ResourceNames::ExtGStateNames> stateNames;
  // The forms named, each with its own resources (resolved).
  std::vector<std::pair<const PDFObject*, const PdfValue*>> forms;
};

struct ContentCaches {
  std::unordered_map<const PdfValue*, std::shared_ptr<const ResourceCategory>> categories;
  std::unordered_map<std::string, ColorSpaceRef> deviceColours;  // by key ("/_gray(0)")
  bool leftOutTold = false;
};

ContentCaches& cachesOf(ContentBudget& budget);

// The view's content ends: one line past the message cap, and the page named
// as the first incomplete one.
void cutContent(ContentBudget& budget, const PDFObjecter& objecter, const XPage& page,
                const std::string& what);
// Charges memory the view keeps; past the ceiling the content is cut and
// false returned.
bool keepBytes(ContentBudget& budget, std::size_t bytes, const PDFObjecter& objecter,
               const XPage& page);
void releaseBytes(ContentBudget& budget, std::size_t bytes);
// Something of the page is not drawn, the rest is: told like a cut (past the
// cap, the page named as incomplete) the first time in a view.
void tellLeftOut(ContentBudget& budget, const PDFObjecter& objecter, const XPage& page,
                 const std::string& what);

}  // namespace rur_eridu
