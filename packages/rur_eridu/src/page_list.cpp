#include "page_list.h"

#include <algorithm>

#include "page_tree_walk.h"
#include "rur_eridu/x_page.h"

namespace rur_eridu {

namespace {

std::optional<PageBox> boxOf(const XPage& page, XPage::Box which, const PRect& r) {
  if (!page.has(which)) return std::nullopt;
  return PageBox{r.x, r.y, r.x + r.width, r.y + r.height};
}

PageInfo infoOf(const XPage& page) {
  PageInfo info;
  info.media = boxOf(page, XPage::media, page.mediabox);
  info.crop = boxOf(page, XPage::crop, page.cropbox);
  info.bleed = boxOf(page, XPage::bleed, page.bleedbox);
  info.trim = boxOf(page, XPage::trim, page.trimbox);
  info.userUnit = page.userunit;
  info.rotateRaw = page.rotate;
  info.rotate = page.normalizedRotate();
  return info;
}

// The root's /Count, 0 when it states none; only a hint for the page list.
std::size_t declaredPages(const PDFObject* catalog, const PDFObjecter& objecter) {
  const PdfValue* root = catalog ? catalog->value().get("Pages") : nullptr;
  if (!root) return 0;
  const PdfValue& node = objecter.resolve(*root);
  const PdfValue* count = node.isDict() ? node.get("Count") : nullptr;
  if (!count) return 0;
  const PdfValue& n = objecter.resolve(*count);
  return n.kind() == PdfValue::Kind::integer && n.integer() > 0
             ? static_cast<std::size_t>(n.integer())
             : 0;
}

}  // namespace

std::vector<PageInfo> readPages(const PDFObject* catalog, const PDFObjecter& objecter) {
  std::vector<PageInfo> pages;
  pages.reserve(std::min(declaredPages(catalog, objecter), objecter.objectCount()));
  // Each page's record and value last only while its boxes are taken: the
  // table keeps no more of a page, or of the tree, than its place.
  ToldValues told;
  walkPageTree(
      catalog, objecter,
      [&](const PDFObject& object, const InheritedAttributes& inherited) {
        pages.push_back(infoOf(XPage(object, objecter, inherited, &told)));
      },
      WalkedValues::release);
  return pages;
}

}  // namespace rur_eridu
