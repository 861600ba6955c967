/*
 * Answers questions about icons from two sources: the names come from expanding RV_ICONS_LIST, the
 * drawings from the tables behind svgTable() and glyphTable(). An icon missing from a table gives
 * nullptr or an empty optional, and only iconData turns that into an exception.
 */
#include "pkg_icons/rv_icons.h"

#include <stdexcept>

#include "rv_icon_tables.h"

namespace pkg_icons {

const std::vector<RVIcons>& allRVIcons() {
  static const std::vector<RVIcons> all = {
#define RV_ICONS_VALUE(name) RVIcons::name,
      RV_ICONS_LIST(RV_ICONS_VALUE)
#undef RV_ICONS_VALUE
  };
  return all;
}

std::string nameOf(RVIcons icon) {
  switch (icon) {
// A trailing underscore marks a name that is a C++ keyword and is dropped: delete_ becomes
// "delete".
#define RV_ICONS_NAME(name)                  \
  case RVIcons::name: {                      \
    std::string text = #name;                \
    if (text.back() == '_') text.pop_back(); \
    return text;                             \
  }
    RV_ICONS_LIST(RV_ICONS_NAME)
#undef RV_ICONS_NAME
  }
  // Reached only by a value cast from a number outside the list.
  return "?";
}

std::string toString(RVIcons icon) { return "RVIcons." + nameOf(icon); }

const RVLucideIconsSvg* svgOf(RVIcons icon) {
  const auto& table = svgTable();
  auto it = table.find(icon);
  return it == table.end() ? nullptr : it->second;
}

std::optional<RVIconData> maybeIconData(RVIcons icon) {
  const auto& table = glyphTable();
  auto it = table.find(icon);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

RVIconData iconData(RVIcons icon) {
  if (auto glyph = maybeIconData(icon)) return *glyph;
  throw std::out_of_range("No glyph for " + toString(icon));
}

// Compares the texts, not the pointers, so equal documents under different icons count once.
int svgTableSize() {
  std::vector<std::string> seen;
  for (const auto& [icon, svg] : svgTable()) {
    bool known = false;
    for (const auto& text : seen) known = known || text == svg->svg;
    if (!known) seen.emplace_back(svg->svg);
  }
  return static_cast<int>(seen.size());
}

std::string thinnedSvg(const std::string& svg) {
  // The closing quote is part of the pattern, so "2.5" does not match.
  static const std::string from = "stroke-width=\"2\"";
  static const std::string to = "stroke-width=\"1.6\"";
  std::string out = svg;
  const auto at = out.find(from);
  if (at != std::string::npos) out.replace(at, from.size(), to);
  return out;
}

}  // namespace pkg_icons
