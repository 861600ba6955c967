#include "content_caches.h"

#include <algorithm>

#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

namespace {
std::size_t pageIndex(const ContentBudget& budget) {
  return budget.pages > 0 ? budget.pages - 1 : 0;
}
}  // namespace

ContentCaches& cachesOf(ContentBudget& budget) {
  if (!budget.caches) budget.caches = std::make_shared<ContentCaches>();
  return *budget.caches;
}

void cutContent(ContentBudget& budget, const PDFObjecter& objecter, const XPage& page,
                const std::string& what) {
  if (!budget.spent) {
    // Past any message cap: a cut the caller does not see looks like a whole read.
    const std::size_t index = pageIndex(budget);
    objecter.diagnostics().notice("page " + page.object->ref() + ": " + what +
                                  "; the rest of the document's content is not read (content "
                                  "incomplete from page " +
                                  std::to_string(index + 1) + ")");
    if (!budget.cutAtPage) budget.cutAtPage = index;
  }
  budget.spent = true;
}

bool keepBytes(ContentBudget& budget, std::size_t bytes, const PDFObjecter& objecter,
               const XPage& page) {
  if (budget.spent) return false;
  budget.keptBytes += bytes;
  const std::size_t limit = objecter.diagnostics().limits().maxKeptBytes;
  if (budget.keptBytes <= limit) return true;
  cutContent(
      budget, objecter, page,
      "more than " + std::to_string(limit) + " bytes of paths and colours kept (memory limit)");
  return false;
}

void releaseBytes(ContentBudget& budget, std::size_t bytes) {
  budget.keptBytes -= std::min(budget.keptBytes, bytes);
}

void tellLeftOut(ContentBudget& budget, const PDFObjecter& objecter, const XPage& page,
                 const std::string& what) {
  ContentCaches& caches = cachesOf(budget);
  const std::string line = "page " + page.object->ref() + ": " + what;
  if (caches.leftOutTold) {
    objecter.diagnostics().message(line);
    return;
  }
  caches.leftOutTold = true;
  const std::size_t index = pageIndex(budget);
  objecter.diagnostics().notice(line + " (content incomplete from page " +
                                std::to_string(index + 1) + ")");
  if (!budget.cutAtPage || *budget.cutAtPage > index) budget.cutAtPage = index;
}

}  // namespace rur_eridu
