/*
 * Turns the literal rows into sorted tables and answers name lookups from them. Each accessor goes
 * through tableOf, which builds its table on the first call, and registry fixes the lookup order
 * that aCOLORS exposes as const pointers to the same objects. Lookups read the name2hex maps,
 * while colorsInit edits the hex text of the rows in place, so it has to finish before other
 * threads read them.
 */
#include "pkg_colors/color_table.h"

#include <algorithm>
#include <cstddef>
#include <mutex>

#include "color/color_rows.h"
#include "pkg_core/string_extension.h"

namespace pkg_colors {
namespace {

HexMap mapKeys(const std::vector<ColorEntry>& colors) {
  HexMap map;
  map.reserve(colors.size());
  for (const ColorEntry& e : colors) map.insert_or_assign(e.key, e.hex);
  return map;
}

// N is deduced from the array, so the row count follows the declaration. The columns are hex,
// display, key, which is the parameter order of ColorEntry and not its member order. std::sort
// does not keep equal elements in place, so a fixed order needs distinct display names.
template <std::size_t N, typename Less>
std::vector<ColorEntry> sortedRows(const char* const (&rows)[N][3], Less less) {
  std::vector<ColorEntry> list;
  list.reserve(N);
  for (const auto& row : rows) list.emplace_back(row[0], row[1], row[2]);
  std::sort(list.begin(), list.end(), less);
  return list;
}

bool lessByDisplay(const ColorEntry& a, const ColorEntry& b) { return compareByDisplay(a, b) < 0; }

// A table built on first use and never freed: readers may outlive static destruction.
struct Slot {
  std::once_flag once;
  ColorTable* table = nullptr;
};

template <typename Build>
ColorTable& tableOf(Slot& slot, Build build) {
  // If build throws, the flag stays unset and the next call tries again. Returning from call_once
  // also makes the finished table visible to the calling thread, so the read below needs no lock.
  std::call_once(slot.once, [&] { slot.table = new ColorTable(build()); });
  return *slot.table;
}

Slot gNamed, gGuideCoated, gGuideUncoated, gCmykCoated, gCmykUncoated, gRal;

ColorTable& named() {
  return tableOf(gNamed, [] { return sortedRows(kNamedRows, lessByDisplay); });
}
ColorTable& guideCoated() {
  return tableOf(gGuideCoated, [] { return sortedRows(kGuideCoatedRows, lessByDisplay); });
}
ColorTable& guideUncoated() {
  return tableOf(gGuideUncoated, [] { return sortedRows(kGuideUncoatedRows, lessByDisplay); });
}
ColorTable& cmykCoated() {
  return tableOf(gCmykCoated, [] { return sortedRows(kCmykCoatedRows, lessByDisplay); });
}
ColorTable& cmykUncoated() {
  return tableOf(gCmykUncoated, [] { return sortedRows(kCmykUncoatedRows, lessByDisplay); });
}
ColorTable& ral() {
  return tableOf(gRal, [] { return sortedRows(kRalRows, lessByDisplay); });
}

const std::vector<ColorTable*>& registry() {
  static const std::vector<ColorTable*> tables = {&named(),      &guideCoated(),  &guideUncoated(),
                                                  &cmykCoated(), &cmykUncoated(), &ral()};
  return tables;
}

}  // namespace

// Members are initialised in declaration order, so colors is already filled when mapKeys reads it;
// swapping the two declarations would read an unconstructed vector.
ColorTable::ColorTable(std::vector<ColorEntry> rows)
    : colors(std::move(rows)), name2hex(mapKeys(colors)) {}

const ColorTable& p_named() { return named(); }
const ColorTable& p_guide_coated() { return guideCoated(); }
const ColorTable& p_guide_uncoated() { return guideUncoated(); }
const ColorTable& p_cmyk_coated() { return cmykCoated(); }
const ColorTable& p_cmyk_uncoated() { return cmykUncoated(); }
const ColorTable& p_ral() { return ral(); }

const std::vector<const ColorTable*>& aCOLORS() {
  static const std::vector<const ColorTable*> tables(registry().begin(), registry().end());
  return tables;
}

const ColorTable* name2table(std::string_view name) {
  for (const ColorTable* table : aCOLORS())
    if (table->name2hex.find(name) != table->name2hex.end()) return table;
  return nullptr;
}

std::string name2hex(std::string_view name) {
  // The transparent hash lets the string_view be looked up without building a std::string.
  for (const ColorTable* table : aCOLORS())
    if (const auto it = table->name2hex.find(name); it != table->name2hex.end()) return it->second;
  return {};
}

void colorsInit(std::span<ColorTable* const> tables) {
  for (ColorTable* table : tables) {
    for (ColorEntry& e : table->colors) {
      // Rows already in upper case are not written, so concurrent readers never race.
      for (char& c : e.hex)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    }
  }
}

void colorsInit() {
  static std::once_flag once;
  // registry() builds any table still missing, so the normalisation covers all six.
  std::call_once(once, [] { colorsInit(registry()); });
}

int compareByDisplay(const ColorEntry& a, const ColorEntry& b) {
  return pkg_core::StringExtension::compareToIgnoreCase(a.display, b.display);
}

}  // namespace pkg_colors
