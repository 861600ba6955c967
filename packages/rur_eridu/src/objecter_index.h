#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

inline std::uint64_t keyOf(PdfRef r) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.num)) << 32) |
         static_cast<std::uint32_t>(r.gen);
}

// The table's objects by reference and in table order. Objects that share a
// reference are rare (revisions before superseded ones are dropped), so only
// they get a list of their own. The first object of a reference sits in a
// table by number while the numbers stay dense (the usual case: a sequential
// walk, no hashing), else in a map.
//
// The passes of the build that want only streams or only the structure
// (sections, trailers, startxref) walk short lists of those instead of every
// entry: touching each of many small objects again costs more than the pass.
struct PDFObjecter::Index {
  std::vector<PDFObject*> byNumber;
  std::unordered_map<std::uint64_t, PDFObject*> first;
  std::unordered_map<std::uint64_t, std::vector<PDFObject*>> later;
  std::vector<PDFObject*> all;
  std::vector<PDFObject*> streams;
  std::vector<const PDFParsedObject*> structure;  // entries that are no object, in table order
  // Whether some object number was met twice (any generation): revisions to settle.
  bool numberRepeats = false;

  void add(PDFObject* o) {
    const PdfRef r = o->pdfRef();
    PDFObject** slot = denseSlot(r.num);
    bool repeat = false;
    if (slot && *slot) {
      repeat = true;  // the slot is never emptied: any earlier object of the number
    } else if (!slot) {
      repeat = !sparseNumbers.insert(r.num).second;
    } else if (!sparseNumbers.empty()) {
      repeat = sparseNumbers.count(r.num) > 0;  // met while past the table
    }
    numberRepeats = numberRepeats || repeat;
    if (front(r)) {
      later[keyOf(r)].push_back(o);
    } else if (slot && !*slot) {
      *slot = o;
    } else {
      first.emplace(keyOf(r), o);
    }
    all.push_back(o);
    if (o->hasStream()) streams.push_back(o);
  }
  void addStructure(const PDFParsedObject* p) { structure.push_back(p); }
  // Whether some object of the number was met (any generation).
  bool hasNumber(std::int32_t num) const {
    if (num >= 0 && static_cast<std::size_t>(num) < byNumber.size() &&
        byNumber[static_cast<std::size_t>(num)]) {
      return true;
    }
    return sparseNumbers.count(num) > 0;
  }
  void clear(std::size_t expected) {
    byNumber.clear();
    first.clear();
    later.clear();
    all.clear();
    streams.clear();
    structure.clear();
    sparseNumbers.clear();
    numberRepeats = false;
    all.reserve(expected);
  }
  PDFObject* front(PdfRef r) const {
    if (r.num >= 0 && static_cast<std::size_t>(r.num) < byNumber.size()) {
      PDFObject* o = byNumber[static_cast<std::size_t>(r.num)];
      if (o && o->generation() == r.gen) return o;
    }
    if (first.empty()) return nullptr;
    const auto it = first.find(keyOf(r));
    return it == first.end() ? nullptr : it->second;
  }
  PDFObject* back(PdfRef r) const {
    if (!later.empty()) {
      const auto it = later.find(keyOf(r));
      if (it != later.end() && !it->second.empty()) return it->second.back();
    }
    return front(r);
  }
  std::vector<PDFObject*> list(PdfRef r) const {
    std::vector<PDFObject*> out;
    PDFObject* head = front(r);
    if (!head) return out;
    out.push_back(head);
    if (!later.empty()) {
      const auto more = later.find(keyOf(r));
      if (more != later.end()) out.insert(out.end(), more->second.begin(), more->second.end());
    }
    return out;
  }
  // The last object of the reference that starts at `position`, without
  // copying the list; null when none does.
  PDFObject* at(PdfRef r, std::int64_t position) const {
    PDFObject* head = front(r);
    if (!head) return nullptr;
    if (!later.empty()) {
      const auto more = later.find(keyOf(r));
      if (more != later.end()) {
        for (auto it = more->second.rbegin(); it != more->second.rend(); ++it) {
          if ((*it)->position == position) return *it;
        }
      }
    }
    return head->position == position ? head : nullptr;
  }

 private:
  std::unordered_set<std::int32_t> sparseNumbers;  // numbers met while past the table
  // The slot for a number; the table grows while the numbers stay within a
  // few times the object count, so a stray huge number cannot blow it up.
  PDFObject** denseSlot(std::int32_t num) {
    if (num < 0) return nullptr;
    const auto n = static_cast<std::size_t>(num);
    if (n >= byNumber.size()) {
      if (n >= 4 * all.size() + 4096) return nullptr;
      byNumber.resize(std::max(n + 1, byNumber.size() * 2), nullptr);
    }
    return &byNumber[n];
  }
};

}  // namespace rur_eridu
