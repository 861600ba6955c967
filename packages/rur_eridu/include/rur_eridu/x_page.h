#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rur_eridu/graphics_path.h"
#include "rur_eridu/p_rect.h"
#include "rur_eridu/pdf_object.h"
#include "rur_eridu/x_color_space.h"
#include "rur_eridu/x_ext_g_state.h"

namespace rur_eridu {

class PDFObjecter;

// What a page takes from its ancestors in the page tree (ISO 32000 7.7.3.4):
// values of the nearest /Pages node that states them.
struct InheritedAttributes {
  // The value and the node it is stated in: the node, not the value's
  // address, names what pages share (a walk may release a node's value and
  // read another at the same place).
  struct Entry {
    const PdfValue* value = nullptr;
    const PDFObject* node = nullptr;
  };
  Entry mediaBox;
  Entry cropBox;
  Entry rotate;
  Entry resources;
};

// Malformed values already told while one document's pages are read: a value
// many pages share (inherited from a /Pages node, or one indirect object) is
// told for the first page only.
class ToldValues {
 public:
  // True the first time the value from `source` is told as `key`.
  bool first(const void* source, const char* key) { return told_.insert({source, key}).second; }

 private:
  std::set<std::pair<const void*, const char*>> told_;
};

// One page: boxes, user unit and rotation as the page (or its ancestors) state
// them. An absent or malformed box reads (0, 0, 0, 0) and is not `has`.
class XPage {
 public:
  enum Box : unsigned { bleed = 1, crop = 2, media = 4, trim = 8 };

  XPage(const PDFObject& object, const PDFObjecter& objecter,
        const InheritedAttributes& inherited = {}, ToldValues* told = nullptr);

  const PDFObject* object;
  double userunit = 1;
  PRect bleedbox;
  PRect cropbox;
  PRect mediabox;
  PRect trimbox;
  // /Rotate as given, cut to its whole number (90.5 is 90); 0 when it is no number.
  int rotate = 0;
  // The resources dictionary in effect (own or inherited; resourcesOf), set
  // by the document view for its content steps; nullptr when none.
  const PdfValue* resources = nullptr;

  // Filled by the content steps (PageContentReader) when they run; empty otherwise.
  // The painted paths, inside the bleed box when the page has one.
  std::vector<GraphicsPath> paths;
  // Separations and graphics states of each resource dictionary the content
  // used (the page's, then each form's as it is first drawn), one list per
  // dictionary. A dictionary's lists are read once per document view and
  // shared by the pages that use it, so a page holds them by reference.
  using ColorSpaceList = std::vector<ColorSpaceRef>;
  using ExtGStateList = std::vector<XExtGState>;
  std::vector<std::shared_ptr<const ColorSpaceList>> colorSpaceSets;
  std::vector<std::shared_ptr<const ExtGStateList>> extGStateSets;
  // The device colours the content set, in the order met; shared, so
  // graphics states and paths can point at them.
  std::vector<ColorSpaceRef> colorSpaces;
  // Names of the device colour spaces the content added.
  std::set<std::string> deviceColorNames;
  // What each resource dictionary used (the page's, the forms' drawn) names,
  // so the content looks a name up in the resources of what is running. A
  // dictionary is read once per document view and its names shared by the
  // pages that use it; the first that names a key wins.
  struct ResourceNames {
    using ColorSpaceNames = std::unordered_map<std::string, ColorSpaceRef>;
    using ExtGStateNames = std::unordered_map<std::string, XExtGState>;
    std::vector<std::shared_ptr<const ColorSpaceNames>> colorSpaces;  // by key ("/CS0")
    std::vector<std::shared_ptr<const ExtGStateNames>> extGStates;    // by key
    ColorSpaceRef colorSpace(const std::string& key) const;
    const XExtGState* extGState(const std::string& key) const;
  };
  std::unordered_map<const PdfValue*, std::shared_ptr<const ResourceNames>> namesByResources;

  bool has(Box box) const { return (present_ & box) != 0; }
  // 0, 90, 180 or 270: the rotation truncated to a multiple of 90 (135 is 90,
  // -135 is 270), as the rasteriser turns the page.
  int normalizedRotate() const;
  std::string toString() const { return "XPage(" + object->ref() + ")"; }

 private:
  unsigned present_ = 0;
};

// The resources dictionary in effect for the page: its own or the one it
// inherits; nullptr when none. The page's boxes need none of it.
const PdfValue* resourcesOf(const PDFObject& page, const InheritedAttributes& inherited,
                            const PDFObjecter& objecter);

// The steps that read a page's resources and interpret its content; the
// document view runs them after the boxes when they are given, each page
// drawing on the view's budget.
class PageContentSteps {
 public:
  virtual ~PageContentSteps() = default;
  virtual void run(XPage& page, const PDFObjecter& objecter, ContentBudget& budget) const = 0;
};

}  // namespace rur_eridu
