/*
 * Finds the catalog of a read file and walks its page tree, building one XPage for each page the
 * walk hands over and, when steps are given, running them on that page before the next one is
 * built. One record of told values and one content budget serve the whole walk.
 */
#include "rur_eridu/x_document.h"

#include "page_tree_walk.h"

namespace rur_eridu {

XDocument::XDocument(const PDFObject* catalog, const PDFObjecter& objecter,
                     const PageContentSteps* steps)
    : catalog(catalog), info(objecter.info()) {
  ToldValues told;
  walkPageTree(catalog, objecter, [&](const PDFObject& page, const InheritedAttributes& inherited) {
    pages.emplace_back(page, objecter, inherited, &told).resources =
        resourcesOf(page, inherited, objecter);
    if (steps) {
      ++contentBudget.pages;
      steps->run(pages.back(), objecter, contentBudget);
    }
  });
  contentIncompleteFrom = contentBudget.cutAtPage;
}

const PDFObject* XExtractor::catalog() const {
  const PDFObject* catalog = nullptr;
  if (const PdfValue* trailer = objecter.trailer()) {
    const PdfValue* root = trailer->get("Root");
    if (root && root->isRef()) {
      const PDFObject* o = objecter.find(root->ref());
      // A /Root naming anything but a /Catalog object is passed over for the first object of that
      // type; with none, the result is null.
      if (o && o->getType() == "/Catalog") catalog = o;
    }
  }
  if (!catalog) {
    const std::vector<PDFObject*> catalogs = objecter.getByType("/Catalog");
    if (!catalogs.empty()) catalog = catalogs.front();
  }
  return catalog;
}

XDocument XExtractor::extract() const { return XDocument(catalog(), objecter, steps_); }

}  // namespace rur_eridu
