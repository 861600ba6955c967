#pragma once

#include <vector>

#include "rur_eridu/page_box.h"
#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

// The boxes of every page of the catalog's page tree, in document order
// (readPageInfo's pages). A page's value is released once its boxes are
// taken, a /Pages node's once its kids are, so the table holds no value of
// the tree afterwards. Throws as the walk does.
std::vector<PageInfo> readPages(const PDFObject* catalog, const PDFObjecter& objecter);

}  // namespace rur_eridu
