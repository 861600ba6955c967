#include "rur_eridu/x_document.h"

#include <unordered_set>

namespace rur_eridu {

namespace {

struct Frame {
  const PdfValue* kids;  // resolved array
  std::size_t next = 0;
  InheritedAttributes inherited;
};

bool isPagesNode(const PdfValue& d) {
  if (d.isDictOfType("Pages")) return true;
  if (d.isDictOfType("Page")) return false;
  return d.get("Kids") != nullptr;
}

void inherit(const PdfValue& node, InheritedAttributes& a) {
  if (const PdfValue* v = node.get("MediaBox")) a.mediaBox = v;
  if (const PdfValue* v = node.get("CropBox")) a.cropBox = v;
  if (const PdfValue* v = node.get("Rotate")) a.rotate = v;
  if (const PdfValue* v = node.get("Resources")) a.resources = v;
}

}  // namespace

XDocument::XDocument(const PDFObject* catalog, const PDFObjecter& objecter,
                     const PageContentSteps* steps)
    : catalog(catalog), info(objecter.info()) {
  auto& diag = objecter.diagnostics();
  const ReaderLimits& limits = diag.limits();
  const PdfValue* root = catalog ? catalog->value().get("Pages") : nullptr;
  std::unordered_set<const PDFObject*> visited;
  std::vector<Frame> stack;

  // A node: a /Pages node opens a frame, a page is built, anything else is skipped.
  auto visit = [&](const PdfValue& ref, const InheritedAttributes& inherited) {
    if (!ref.isRef()) {
      diag.message("page tree entry " + ref.scalarText() + " is no reference; skipped");
      return;
    }
    const PDFObject* node = objecter.find(ref.ref());
    if (!node || !node->value().isDict()) return;
    if (!visited.insert(node).second) {
      throw ReaderError(ReaderError::Kind::format,
                        "page tree meets " + node->ref() + " twice (cycle or shared node)");
    }
    const PdfValue& d = node->value();
    if (isPagesNode(d)) {
      if (static_cast<int>(stack.size()) >= limits.maxPageTreeDepth) {
        throw ReaderError(ReaderError::Kind::limit,
                          "page tree deeper than " + std::to_string(limits.maxPageTreeDepth));
      }
      Frame f{nullptr, 0, inherited};
      inherit(d, f.inherited);
      const PdfValue* kids = d.get("Kids");
      if (!kids) return;
      const PdfValue& k = objecter.resolve(*kids);
      if (!k.isArray()) return;
      f.kids = &k;
      stack.push_back(f);
      return;
    }
    if (d.get("Type") && !d.isDictOfType("Page")) return;
    if (pages.size() >= limits.maxPages) {
      throw ReaderError(ReaderError::Kind::limit,
                        "more than " + std::to_string(limits.maxPages) + " pages");
    }
    pages.emplace_back(*node, objecter, inherited);
    if (steps) {
      ++contentBudget.pages;
      steps->run(pages.back(), objecter, contentBudget);
    }
  };

  if (root) visit(*root, {});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.kids->items().size()) {
      stack.pop_back();
      continue;
    }
    const PdfValue& kid = top.kids->items()[top.next++];
    const InheritedAttributes inherited = top.inherited;  // visit may grow the stack
    visit(kid, inherited);
  }
  contentIncompleteFrom = contentBudget.cutAtPage;
  if (pages.empty()) {
    diag.message("could not parse any pages");
  } else if (root && root->isRef()) {
    // Pages the tree declares but the reader could not reach make a
    // repaired file: the user should check what is missing.
    const PDFObject* node = objecter.find(root->ref());
    const PdfValue* count = node && node->value().isDict() ? node->value().get("Count") : nullptr;
    static const PdfValue none;
    const PdfValue& declared = count ? objecter.resolve(*count) : none;
    if (declared.kind() == PdfValue::Kind::integer &&
        declared.integer() > static_cast<std::int64_t>(pages.size())) {
      diag.message("page tree declares " + std::to_string(declared.integer()) +
                   " pages (/Count) but " + std::to_string(pages.size()) + " were found");
    }
  }
}

XDocument XExtractor::extract() const {
  const PDFObject* catalog = nullptr;
  if (const PdfValue* trailer = objecter.trailer()) {
    const PdfValue* root = trailer->get("Root");
    if (root && root->isRef()) {
      const PDFObject* o = objecter.find(root->ref());
      if (o && o->getType() == "/Catalog") catalog = o;
    }
  }
  if (!catalog) {
    for (const auto& p : objecter.objects()) {
      const auto* o = parsedAs<PDFObject>(p.get());
      if (o && o->getType() == "/Catalog") {
        catalog = o;
        break;
      }
    }
  }
  return XDocument(catalog, objecter, steps_);
}

}  // namespace rur_eridu
