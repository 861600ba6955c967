#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

// What `read` makes of the object's value; a value the object did not hold
// before is dropped again, so that the table keeps no dictionary it only
// looked at.
template <class Read>
auto readOnce(const PDFObject& object, Read&& read) {
  const bool held = object.holdsValue();
  auto out = read(object.value());
  if (!held) object.releaseValue();
  return out;
}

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
//
// The objects of object streams are kept apart as records of 16 bytes, made
// into a PDFObject (and kept) only when looked at: a few KB of streams may
// declare millions of them, and a real document looks at few besides its
// pages.
struct PDFObjecter::Index {
  struct Packed {
    std::int32_t number;
    std::uint32_t stream;  // in `packedStreams`
    std::uint32_t offset;  // of its position past the stream's base
    std::uint32_t start;   // of its bytes in the stream's kept bytes
  };
  static_assert(sizeof(Packed) == 16);
  // What the objects of one object stream share.
  struct PackedStream {
    std::int32_t number;
    std::int64_t order;  // the stream's own position: orders revisions
    std::int64_t base;   // the table's base offset plus /First
    std::shared_ptr<const ByteStore> kept;
  };
  // What a record costs the table: itself and its place in the number index.
  static constexpr std::size_t kPackedCost = sizeof(Packed) + sizeof(std::uint32_t);
  // What a record made into an object adds: the object, its allocation and
  // its slot (the slots are charged all at once).
  static constexpr std::size_t kMadeCost = sizeof(PDFObject) + 16;

  explicit Index(DocumentContext* context) : context(context) {}

  DocumentContext* context;

  std::vector<PDFObject*> byNumber;
  std::unordered_map<std::uint64_t, PDFObject*> first;
  std::unordered_map<std::uint64_t, std::vector<PDFObject*>> later;
  std::vector<PDFObject*> all;
  std::vector<PDFObject*> streams;
  std::vector<const PDFParsedObject*> structure;  // entries that are no object, in table order
  // Whether some object number was met twice (any generation) among the
  // scanned objects: revisions to settle.
  bool numberRepeats = false;
  std::deque<Packed> packed;  // no copy of all when it grows
  std::vector<PackedStream> packedStreams;
  std::vector<std::uint32_t> packedByNumber;  // places in `packed`, by number, then place

  std::int64_t positionOf(const Packed& p) const { return packedStreams[p.stream].base + p.offset; }
  // Sorts the records' places by number; after every change of `packed`.
  void indexPacked();
  // Whether a number repeats among the records or also names a scanned object.
  bool packedRepeats() const;
  // The places of the records of a number, in record order.
  std::pair<const std::uint32_t*, const std::uint32_t*> packedOf(std::int32_t num) const;
  // The record at `place` as an object, made on first use and kept.
  PDFObject* object(std::uint32_t place) const;
  // The object of a record, or nullptr when it was not made yet.
  PDFObject* madeAt(std::uint32_t place) const {
    return place < made.size() ? made[place].get() : nullptr;
  }
  // A new object for the record, not kept (see keep).
  std::unique_ptr<PDFObject> makePacked(std::uint32_t place) const;
  PDFObject* keep(std::uint32_t place, std::unique_ptr<PDFObject> object) const;
  // Drops the records whose `drop` is set (and their objects).
  void erasePacked(const std::vector<bool>& drop);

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
    if (scannedFront(r)) {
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
    const auto [from, to] = packedOf(num);
    return from != to || hasScannedNumber(num);
  }
  bool hasScannedNumber(std::int32_t num) const {
    if (num >= 0 && static_cast<std::size_t>(num) < byNumber.size() &&
        byNumber[static_cast<std::size_t>(num)]) {
      return true;
    }
    return sparseNumbers.count(num) > 0;
  }
  // Forgets the scanned objects (the records stay).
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
  // The scanned objects of a reference come before the records (the
  // records are added to the table after the scan).
  PDFObject* front(PdfRef r) const {
    if (PDFObject* o = scannedFront(r)) return o;
    const auto [from, to] = packedOf(r.gen == 0 ? r.num : -1);
    return from != to ? object(*from) : nullptr;
  }
  PDFObject* back(PdfRef r) const {
    const auto [from, to] = packedOf(r.gen == 0 ? r.num : -1);
    if (from != to) return object(*(to - 1));
    if (!later.empty()) {
      const auto it = later.find(keyOf(r));
      if (it != later.end() && !it->second.empty()) return it->second.back();
    }
    return scannedFront(r);
  }
  std::vector<PDFObject*> list(PdfRef r) const {
    std::vector<PDFObject*> out;
    if (PDFObject* head = scannedFront(r)) {
      out.push_back(head);
      if (!later.empty()) {
        const auto more = later.find(keyOf(r));
        if (more != later.end()) out.insert(out.end(), more->second.begin(), more->second.end());
      }
    }
    const auto [from, to] = packedOf(r.gen == 0 ? r.num : -1);
    for (auto p = from; p != to; ++p) out.push_back(object(*p));
    return out;
  }
  // The last object of the reference that starts at `position`, without
  // copying the list; null when none does.
  PDFObject* at(PdfRef r, std::int64_t position) const {
    PDFObject* head = scannedFront(r);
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
  PDFObject* scannedFront(PdfRef r) const {
    if (r.num >= 0 && static_cast<std::size_t>(r.num) < byNumber.size()) {
      PDFObject* o = byNumber[static_cast<std::size_t>(r.num)];
      if (o && o->generation() == r.gen) return o;
    }
    if (first.empty()) return nullptr;
    const auto it = first.find(keyOf(r));
    return it == first.end() ? nullptr : it->second;
  }
  mutable std::vector<std::unique_ptr<PDFObject>> made;  // by place in `packed`, once one is
  std::unordered_set<std::int32_t> sparseNumbers;        // numbers met while past the table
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
