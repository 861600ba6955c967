#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "rur_eridu/pdf_objecter.h"

namespace rur_eridu {

inline std::uint64_t keyOf(PdfRef r) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(r.num)) << 32) |
         static_cast<std::uint32_t>(r.gen);
}

// The table's objects by reference and in table order. Objects that share a
// reference are rare (revisions before superseded ones are dropped), so only
// they get a list of their own.
struct PDFObjecter::Index {
  std::unordered_map<std::uint64_t, PDFObject*> first;
  std::unordered_map<std::uint64_t, std::vector<PDFObject*>> later;
  std::vector<PDFObject*> all;

  void add(PDFObject* o) {
    const std::uint64_t key = keyOf(o->pdfRef());
    if (!first.try_emplace(key, o).second) later[key].push_back(o);
    all.push_back(o);
  }
  void clear(std::size_t expected) {
    first.clear();
    later.clear();
    all.clear();
    first.reserve(expected);
    all.reserve(expected);
  }
  PDFObject* front(PdfRef r) const {
    const auto it = first.find(keyOf(r));
    return it == first.end() ? nullptr : it->second;
  }
  PDFObject* back(PdfRef r) const {
    const std::uint64_t key = keyOf(r);
    if (!later.empty()) {
      const auto it = later.find(key);
      if (it != later.end() && !it->second.empty()) return it->second.back();
    }
    const auto it = first.find(key);
    return it == first.end() ? nullptr : it->second;
  }
  std::vector<PDFObject*> list(PdfRef r) const {
    std::vector<PDFObject*> out;
    const std::uint64_t key = keyOf(r);
    const auto it = first.find(key);
    if (it == first.end()) return out;
    out.push_back(it->second);
    if (!later.empty()) {
      const auto more = later.find(key);
      if (more != later.end()) out.insert(out.end(), more->second.begin(), more->second.end());
    }
    return out;
  }
};

}  // namespace rur_eridu
