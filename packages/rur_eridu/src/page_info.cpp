#include "rur_eridu/page_info.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "page_list.h"
#include "page_tree_walk.h"
#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_document.h"

namespace rur_eridu {

const char* toString(PageInfoStatus status) {
  switch (status) {
    case PageInfoStatus::ok:
      return "ok";
    case PageInfoStatus::unreadable:
      return "unreadable";
    case PageInfoStatus::encrypted:
      return "encrypted";
    case PageInfoStatus::noPages:
      return "noPages";
  }
  return "unreadable";
}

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
  pages.reserve(std::min(declaredPages(catalog, objecter), objecter.objects().size()));
  // Each page's record and value last only while its boxes are taken: the
  // table keeps no more of a page than its place.
  walkPageTree(catalog, objecter,
               [&](const PDFObject& object, const InheritedAttributes& inherited) {
                 pages.push_back(infoOf(XPage(object, objecter, inherited)));
                 object.releaseValue();
               });
  return pages;
}

namespace {

PageInfoResult readFrom(Byter bytes) {
  PageInfoResult result;
  ReaderOptions options;
  options.sink = [&result](const std::string& line) { result.warnings.push_back(line); };
  try {
    PDFTokenizer tokenizer(bytes);
    PDFObjecter objecter(0, tokenizer, false, options);
    if (objecter.needsPassword()) {
      result.status = PageInfoStatus::encrypted;
      result.encryption = objecter.encryptionReason();
      result.message = objecter.encryptionProblem() == "needs a password"
                           ? "the file needs a password"
                           : "the file is encrypted (" + objecter.encryptionProblem() + ")";
      result.warnings.clear();
      return result;
    }
    result.permissionsOnly = objecter.openedWithoutPassword();
    const PDFObject* catalog = XExtractor(objecter).catalog();
    result.pages = readPages(catalog, objecter);
    if (result.pages.empty()) {
      result.status = PageInfoStatus::noPages;
      result.message = catalog ? "no pages found in the file"
                               : "no pages found in the file (no document catalog)";
      return result;
    }
    result.status = PageInfoStatus::ok;
  } catch (const ReaderError& e) {
    result.status = PageInfoStatus::unreadable;
    result.message = std::string("the file could not be parsed: ") + e.what();
    result.pages.clear();
  } catch (const std::bad_alloc&) {
    result.status = PageInfoStatus::unreadable;
    result.message = "the file could not be parsed: out of memory";
    result.pages.clear();
  } catch (const std::exception& e) {
    result.status = PageInfoStatus::unreadable;
    result.message = std::string("the file could not be parsed: ") + e.what();
    result.pages.clear();
  }
  return result;
}

}  // namespace

PageInfoResult readPageInfo(const std::string& path) {
  Byter bytes;
  try {
    bytes = Byter::fromFile(path);
  } catch (const std::system_error& e) {
    PageInfoResult result;
    result.message = "the file could not be read: " + e.code().message();
    return result;
  } catch (const std::exception& e) {
    PageInfoResult result;
    result.message = std::string("the file could not be read: ") + e.what();
    return result;
  }
  return readFrom(std::move(bytes));
}

PageInfoResult readPageInfo(std::span<const std::uint8_t> bytes) {
  // The caller's bytes outlive this call: read them where they are.
  return readFrom(Byter::borrow(bytes.data(), bytes.size()));
}

}  // namespace rur_eridu
