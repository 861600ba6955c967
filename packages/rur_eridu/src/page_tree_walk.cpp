#include "page_tree_walk.h"

#include <unordered_set>
#include <vector>

namespace rur_eridu {

namespace {

struct Frame {
  const PDFObject* node;
  const PdfValue* kids;  // resolved array
  std::size_t next = 0;
  InheritedAttributes inherited;
};

bool isPagesNode(const PdfValue& d) {
  if (d.isDictOfType("Pages")) return true;
  if (d.isDictOfType("Page")) return false;
  return d.get("Kids") != nullptr;
}

void inherit(const PDFObject& node, InheritedAttributes& a) {
  const PdfValue& d = node.value();
  if (const PdfValue* v = d.get("MediaBox")) a.mediaBox = {v, &node};
  if (const PdfValue* v = d.get("CropBox")) a.cropBox = {v, &node};
  if (const PdfValue* v = d.get("Rotate")) a.rotate = {v, &node};
  if (const PdfValue* v = d.get("Resources")) a.resources = {v, &node};
}

// The nodes met, by reference: a bit by number while the numbers stay
// within a few times the table's size (a set would cost tens of bytes a page).
class SeenNodes {
 public:
  explicit SeenNodes(std::size_t objects) : denseLimit_(4 * objects + 4096) {}
  // False when the reference was met before.
  bool insert(PdfRef r) {
    const auto n = static_cast<std::size_t>(r.num);
    if (r.gen != 0 || r.num < 0 || n >= denseLimit_) return sparse_.insert(keyOf(r)).second;
    if (n >= dense_.size()) dense_.resize(std::max(n + 1, 2 * dense_.size()), false);
    if (dense_[n]) return false;
    dense_[n] = true;
    return true;
  }

 private:
  static std::uint64_t keyOf(PdfRef r) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.num)) << 32) |
           static_cast<std::uint32_t>(r.gen);
  }
  std::size_t denseLimit_;
  std::vector<bool> dense_;
  std::unordered_set<std::uint64_t> sparse_;
};

// The root's /Count, when it is an integer.
std::optional<std::int64_t> declaredCount(const PdfValue* root, const PDFObjecter& objecter) {
  const PDFObject* top = root && root->isRef() ? objecter.find(root->ref()) : nullptr;
  const PdfValue* count = top && top->value().isDict() ? top->value().get("Count") : nullptr;
  if (!count) return std::nullopt;
  const PdfValue& n = objecter.resolve(*count);
  return n.kind() == PdfValue::Kind::integer ? std::optional(n.integer()) : std::nullopt;
}

}  // namespace

std::size_t walkPageTree(const PDFObject* catalog, const PDFObjecter& objecter,
                         const PageVisit& visit, WalkedValues walked) {
  auto& diag = objecter.diagnostics();
  const ReaderLimits& limits = diag.limits();
  const bool release = walked == WalkedValues::release;
  const PdfValue* root = catalog ? catalog->value().get("Pages") : nullptr;
  // Taken before the walk, which may release the root.
  const std::optional<std::int64_t> declared = declaredCount(root, objecter);
  SeenNodes seen(objecter.objectCount());
  std::vector<Frame> stack;
  std::size_t pages = 0;

  // A node: a /Pages node opens a frame, a page is visited, anything else is skipped.
  auto node = [&](const PdfValue& ref, const InheritedAttributes& inherited) {
    if (!ref.isRef()) {
      // The diagnostics cut a long line anyway: no more of the entry is built.
      diag.message("page tree entry " + ref.scalarText(limits.maxMessageLength) +
                   " is no reference; skipped");
      return;
    }
    const PDFObject* object = objecter.find(ref.ref());
    if (!object || !object->value().isDict()) return;
    if (!seen.insert(object->pdfRef())) {
      throw ReaderError(ReaderError::Kind::format,
                        "page tree meets " + object->ref() + " twice (cycle or shared node)");
    }
    const PdfValue& d = object->value();
    if (isPagesNode(d)) {
      if (static_cast<int>(stack.size()) >= limits.maxPageTreeDepth) {
        throw ReaderError(ReaderError::Kind::limit,
                          "page tree deeper than " + std::to_string(limits.maxPageTreeDepth));
      }
      Frame f{object, nullptr, 0, inherited};
      inherit(*object, f.inherited);
      const PdfValue* kids = d.get("Kids");
      const PdfValue* k = kids ? &objecter.resolve(*kids) : nullptr;
      if (k && k->isArray()) {
        f.kids = k;
        stack.push_back(f);
      } else if (release) {
        object->releaseValue();
      }
      return;
    }
    if (d.get("Type") && !d.isDictOfType("Page")) return;
    if (pages >= limits.maxPages) {
      throw ReaderError(ReaderError::Kind::limit,
                        "more than " + std::to_string(limits.maxPages) + " pages");
    }
    ++pages;
    visit(*object, inherited);
    if (release) object->releaseValue();
  };

  if (root) node(*root, {});
  while (!stack.empty()) {
    objecter.checkStop();
    Frame& top = stack.back();
    if (top.next >= top.kids->items().size()) {
      // Its kids, the only ones that inherit from it, are done.
      if (release) top.node->releaseValue();
      stack.pop_back();
      continue;
    }
    const PdfValue& kid = top.kids->items()[top.next++];
    const InheritedAttributes inherited = top.inherited;  // node() may grow the stack
    node(kid, inherited);
  }
  if (pages == 0) {
    diag.message("could not parse any pages");
  } else if (declared && *declared > static_cast<std::int64_t>(pages)) {
    // Pages the tree declares but the reader could not reach make a
    // repaired file: the user should check what is missing.
    diag.message("page tree declares " + std::to_string(*declared) + " pages (/Count) but " +
                 std::to_string(pages) + " were found");
  }
  return pages;
}

}  // namespace rur_eridu
