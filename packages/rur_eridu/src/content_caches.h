#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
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
  std::shared_ptr<const XPage::ColorSpaceList> spaces;
  std::shared_ptr<const XPage::ExtGStateList> states;
  std::shared_ptr<const XPage::ResourceNames::ColorSpaceNames> spaceNames;
  std::shared_ptr<const XPage::ResourceNames::ExtGStateNames> stateNames;
  // The forms named, each with its own resources (resolved).
  std::vector<std::pair<const PDFObject*, const PdfValue*>> forms;
};

// What one resources dictionary names, read once for the whole view; the
// pages that use it hold the same lists.
struct WalkedResources {
  std::shared_ptr<const XPage::ResourceNames> names;
  std::shared_ptr<const XPage::ColorSpaceList> spaces;  // its own separations, in order
  std::shared_ptr<const XPage::ExtGStateList> states;   // its own graphics states, in order
};

// A colour space entries name by reference, read once for the view: the
// separation it makes (under the key that first named it), or none for
// another family.
struct ReferencedSpace {
  std::shared_ptr<const XColorSpace> separation;
  bool unknown = false;  // a family not read at all, told for each name
};

// The first Black and the first All separation of a dictionary's forms (in
// the order they are named, each form's own forms first) and then its own:
// the content's first colour.
struct FirstColours {
  ColorSpaceRef black;
  ColorSpaceRef all;
  void add(const FirstColours& other);
  void add(const ColorSpaceRef& space);
};

struct ContentCaches {
  std::unordered_map<const PdfValue*, std::shared_ptr<const ResourceCategory>> categories;
  std::unordered_map<const PdfValue*, std::shared_ptr<const WalkedResources>> resources;
  std::unordered_map<const PdfValue*, FirstColours> firstColours;       // by resources dictionary
  std::unordered_map<const PdfValue*, FirstColours> formsFirstColours;  // by /XObject dictionary
  // Large dictionaries drawn from by name (/XObject), indexed once for the view.
  std::unordered_map<const PdfValue*, std::unordered_map<std::string_view, const PdfValue*>> byName;
  std::unordered_map<std::string, ColorSpaceRef> deviceColours;  // by key ("/_gray(0)")
  std::unordered_map<const PDFObject*, ReferencedSpace> referencedSpaces;
  bool leftOutTold = false;
};

ContentCaches& cachesOf(ContentBudget& budget);

// The colour the page's content starts in: the first Black separation of its
// resources (their forms' first), else the first All; none without either.
ColorSpaceRef firstColour(ContentBudget& budget, const XPage& page);

// The view's content ends: one line past the message cap, and the page named
// as the first incomplete one.
void cutContent(ContentBudget& budget, const PDFObjecter& objecter, const XPage& page,
                const std::string& what);
// Charges work done to the view's byte budget; past it the content is cut
// and false returned.
bool chargeBytes(ContentBudget& budget, std::size_t bytes, const PDFObjecter& objecter,
                 const XPage& page);
// Counts resource dictionary entries (and content references) visited and
// charges them to the view's byte budget, before the walk; past it the
// content is cut and false returned.
bool chargeEntries(ContentBudget& budget, std::size_t entries, const PDFObjecter& objecter,
                   const XPage& page);
// The value under `key` in `dict`: a large dictionary is indexed the first
// time, so a name costs the same however many the dictionary holds.
const PdfValue* entryNamed(ContentBudget& budget, const PdfValue& dict, std::string_view key,
                           const PDFObjecter& objecter, const XPage& page);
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
