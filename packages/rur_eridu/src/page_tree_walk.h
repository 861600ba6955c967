#pragma once

#include <cstddef>
#include <functional>

#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_page.h"

namespace rur_eridu {

// Each page of a catalog's page tree in document order, with what it
// inherits (ISO 32000 7.7.3.4). Returns the pages visited; says so when
// there are none, or fewer than the root's /Count declares. A cycle, a node
// met twice, a tree deeper than the limit or more pages than the limit throw
// ReaderError; the objecter's stop, asked at every entry, throws ReadStopped.
// The walk holds nothing of a page once it was visited.
using PageVisit = std::function<void(const PDFObject& page, const InheritedAttributes& inherited)>;
// What becomes of the values the walk reads: a view keeps them (its pages
// point into their own and their ancestors' values); a list of records
// releases each page's value after its visit and each /Pages node's after
// its kids, so the visit must keep no reference into them.
enum class WalkedValues { keep, release };
std::size_t walkPageTree(const PDFObject* catalog, const PDFObjecter& objecter,
                         const PageVisit& visit, WalkedValues walked = WalkedValues::keep);

}  // namespace rur_eridu
