// The registry of named colour tables and the lookup of a colour name.
//
// Six tables, consulted in this order: p_named (X11 names), p_guide_coated,
// p_guide_uncoated, p_cmyk_coated, p_cmyk_uncoated, p_ral. Each is built once per
// process on first use (thread-safe) and lives until the process ends. After colorsInit
// the tables are read-only and may be read from any thread.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pkg_colors {

struct ColorEntry {
  ColorEntry(std::string hex, std::string display, std::string key)
      : hex(std::move(hex)), key(std::move(key)), display(std::move(display)) {}

  std::string hex;  // six hexadecimal digits, no "#"; upper-cased by colorsInit
  std::string key;  // lookup name
  std::string display;
};

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using HexMap = std::unordered_map<std::string, std::string, StringHash, std::equal_to<>>;

class ColorTable {
 public:
  // Keeps `colors` in its order and maps each key to its hex; a later row with the same key
  // would replace the earlier value.
  explicit ColorTable(std::vector<ColorEntry> colors);

  std::vector<ColorEntry> colors;
  const HexMap name2hex;  // as built; colorsInit does not change it
};

const ColorTable& p_named();
const ColorTable& p_guide_coated();
const ColorTable& p_guide_uncoated();
const ColorTable& p_cmyk_coated();
const ColorTable& p_cmyk_uncoated();
const ColorTable& p_ral();

// The six tables in lookup order; the first call builds all of them.
const std::vector<const ColorTable*>& aCOLORS();

// The first table of aCOLORS with `name` as a key (exact, case-sensitive), or nullptr.
const ColorTable* name2table(std::string_view name);
// The hex code that table maps `name` to, or "" when no table has the name.
std::string name2hex(std::string_view name);

// Builds every table and upper-cases the hex code of every row. Called once at start-up,
// before the tables are shared between threads.
void colorsInit();
// The same normalisation on the given tables, in order.
void colorsInit(std::span<ColorTable* const> tables);

// Orders two rows by display name ignoring case (A-Z and the Latin-1 capitals lower-cased,
// then compared by code unit, the shorter text first): -1, 0 or 1.
int compareByDisplay(const ColorEntry& a, const ColorEntry& b);

}  // namespace pkg_colors
