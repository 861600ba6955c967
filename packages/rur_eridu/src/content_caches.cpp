/*
 * Charges the content of a document view against its budgets and keeps lookups that its pages
 * share. The charging functions return false once a budget runs out: the first refusal goes
 * through cutContent, which tells the caller, records the page and sets `spent`, and from then on
 * every charge is refused quietly. A form left out is recorded by tellLeftOut instead, which
 * leaves `spent` alone so that reading goes on.
 */
#include "content_caches.h"

#include <algorithm>
#include <cstdint>

#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

namespace {
// `pages` counts the pages begun, so the current page's index is one less; before any page it is
// 0.
std::size_t pageIndex(const ContentBudget& budget) {
  return budget.pages > 0 ? budget.pages - 1 : 0;
}

// head + what + tail, `what` shortened so that the line passes the length
// cap whole: its end names the page the content is incomplete from.
std::string fitted(const std::string& head, const std::string& what, const std::string& tail,
                   std::size_t max) {
  // The 3 is the length of "...". With max 300 and 120 characters of head and tail, room is 177: a
  // text of up to 180 fits whole, a longer one is cut to 177 plus the dots, 300 in all. The
  // comparison comes first because the unsigned subtraction would wrap.
  const std::size_t room =
      max > head.size() + tail.size() + 3 ? max - head.size() - tail.size() - 3 : 0;
  if (what.size() <= room + 3) return head + what + tail;
  return head + what.substr(0, room) + "..." + tail;
}
}  // namespace

ContentCaches& cachesOf(ContentBudget& budget) {
  if (!budget.caches) budget.caches = std::make_shared<ContentCaches>();
  return *budget.caches;
}

// Fills only what is still empty, so the order of the calls decides which colour counts as first.
void FirstColours::add(const FirstColours& other) {
  if (!black) black = other.black;
  if (!all) all = other.all;
}

void FirstColours::add(const ColorSpaceRef& space) {
  if (!black && space->name == "Black") black = space;
  if (!all && space->name == "All") all = space;
}

// "Black" wins over "All" even when "All" was met earlier; the result is null when the page has
// neither.
ColorSpaceRef firstColour(ContentBudget& budget, const XPage& page) {
  const ContentCaches& caches = cachesOf(budget);
  FirstColours first;
  if (const auto it = caches.firstColours.find(page.resources); it != caches.firstColours.end()) {
    first = it->second;
  } else {
    // Not walked for this view (a parser run on its own, or a walk cut short).
    for (const auto& set : page.colorSpaceSets) {
      for (const ColorSpaceRef& c : *set) first.add(c);
    }
  }
  return first.black ? first.black : first.all;
}

// Only the first cut is told; later calls find `spent` set and change nothing.
void cutContent(ContentBudget& budget, const PDFObjecter& objecter, const XPage& page,
                const std::string& what) {
  if (!budget.spent) {
    // Past any message cap: a cut the caller does not see looks like a whole read.
    const std::size_t index = pageIndex(budget);
    objecter.diagnostics().notice(
        fitted("page " + page.object->ref() + ": ", what,
               "; the rest of the document's content is not read (content incomplete from page " +
                   std::to_string(index + 1) + ")",
               objecter.diagnostics().limits().maxMessageLength));
    // An earlier page that already lacks a form keeps its place as the first incomplete one.
    if (!budget.cutAtPage) budget.cutAtPage = index;
  }
  budget.spent = true;
}

bool chargeBytes(ContentBudget& budget, std::size_t bytes, const PDFObjecter& objecter,
                 const XPage& page) {
  if (budget.spent) return false;
  const std::size_t allowed = budget.byteAllowance(objecter.diagnostics().limits());
  // The allowance is worked out anew for each charge; the min keeps the subtraction from wrapping
  // if more than it has been used.
  const std::size_t left = allowed - std::min(budget.bytes, allowed);
  // An exact fit passes: with 1000 allowed and 900 used, 100 is taken and 101 cuts the content. A
  // refused amount is not added.
  if (bytes <= left) {
    budget.bytes += bytes;
    return true;
  }
  cutContent(budget, objecter, page,
             "more than " + std::to_string(allowed) + " bytes of content (content byte budget)");
  return false;
}

bool chargeEntries(ContentBudget& budget, std::size_t entries, const PDFObjecter& objecter,
                   const XPage& page) {
  if (budget.spent) return false;
  // An overflowing product becomes SIZE_MAX rather than wrapping to a small, affordable number.
  const std::size_t each = objecter.diagnostics().limits().bytesPerResourceEntry;
  // Entries the budget cannot pay for are not walked.
  const std::size_t bytes = each != 0 && entries > SIZE_MAX / each ? SIZE_MAX : entries * each;
  if (!chargeBytes(budget, bytes, objecter, page)) return false;
  budget.work.entriesWalked += entries;
  return true;
}

// Returns nullptr both for an absent key and when the budget refuses the index; `budget.spent`
// tells the two apart.
const PdfValue* entryNamed(ContentBudget& budget, const PdfValue& dict, std::string_view key,
                           const PDFObjecter& objecter, const XPage& page) {
  // A few entries are looked through as they stand.
  constexpr std::size_t kFew = 32;
  if (dict.entries().size() <= kFew) return dict.get(key);
  auto& indexes = cachesOf(budget).byName;
  auto found = indexes.find(&dict);
  if (found == indexes.end()) {
    const std::size_t n = dict.entries().size();
    // Paid once per dictionary, before the index is built. For 100 entries at the default 64 bytes
    // each, the walk costs 6400 bytes of the content budget; the kept memory is an estimate, 64 +
    // 100 * 56 = 5664 bytes with 8-byte pointers.
    if (!chargeEntries(budget, n, objecter, page) ||
        !keepBytes(budget, 64 + n * (sizeof(std::string_view) + sizeof(void*) + 32), objecter,
                   page)) {
      return nullptr;
    }
    // Holds views of the keys and pointers to the values, so the dictionary must stay in place and
    // unchanged while the caches use it.
    std::unordered_map<std::string_view, const PdfValue*> index;
    index.reserve(n);
    // The first of repeated keys wins, as a lookup in order finds it.
    for (const auto& [k, v] : dict.entries()) index.try_emplace(k, &v);
    found = indexes.emplace(&dict, std::move(index)).first;
  }
  const auto it = found->second.find(key);
  return it == found->second.end() ? nullptr : it->second;
}

bool keepBytes(ContentBudget& budget, std::size_t bytes, const PDFObjecter& objecter,
               const XPage& page) {
  if (budget.spent) return false;
  // Added before the check, unlike in chargeBytes, so the amount that breaks the limit stays
  // counted.
  budget.keptBytes += bytes;
  const std::size_t limit = objecter.diagnostics().limits().maxKeptBytes;
  if (budget.keptBytes <= limit) return true;
  cutContent(
      budget, objecter, page,
      "more than " + std::to_string(limit) + " bytes of paths and colours kept (memory limit)");
  return false;
}

void releaseBytes(ContentBudget& budget, std::size_t bytes) {
  // Stops at 0, so giving back more than is counted cannot wrap the total.
  budget.keptBytes -= std::min(budget.keptBytes, bytes);
}

void tellLeftOut(ContentBudget& budget, const PDFObjecter& objecter, const XPage& page,
                 const std::string& what) {
  ContentCaches& caches = cachesOf(budget);
  const std::string line = "page " + page.object->ref() + ": " + what;
  // Only the view's first left-out content uses a notice, which passes the message cap; later ones
  // are ordinary messages that count towards it.
  if (caches.leftOutTold) {
    objecter.diagnostics().message(line);
    return;
  }
  caches.leftOutTold = true;
  const std::size_t index = pageIndex(budget);
  objecter.diagnostics().notice(
      fitted("page " + page.object->ref() + ": ", what,
             " (content incomplete from page " + std::to_string(index + 1) + ")",
             objecter.diagnostics().limits().maxMessageLength));
  // Keeps the lowest index, as the field names the first incomplete page.
  if (!budget.cutAtPage || *budget.cutAtPage > index) budget.cutAtPage = index;
}

}  // namespace rur_eridu
