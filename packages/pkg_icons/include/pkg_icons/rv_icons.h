// The kit's icon names and the two tables that say how each is drawn: an
// SVG line drawing, else a glyph of an icon font.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pkg_icons {

// Every icon name, in alphabetical order.
#define RV_ICONS_LIST(X)                                                                     \
  X(abc) X(add) X(anchorCenterBottom) X(anchorCenterCenter) X(anchorCenterTop)               \
  X(anchorHCenter) X(anchorHLeft) X(anchorHRight) X(anchorLeftBottom) X(anchorLeftCenter)    \
  X(anchorLeftTop) X(anchorRightBottom) X(anchorRightCenter) X(anchorRightTop)               \
  X(anchorVBottom) X(anchorVCenter) X(anchorVTop) X(application) X(applications)             \
  X(arrangeAllDown) X(arrangeAllUp) X(arrangeBottom) X(arrangeTop) X(arrowDropDown) X(book)  \
  X(bookmark) X(check) X(checkboxChecked) X(checkboxUnchecked) X(chevronDown) X(chevronLeft) \
  X(chevronRight) X(chevronUp) X(close) X(cloudUpload) X(compose) X(copy) X(delete_)         \
  X(download) X(edit) X(error) X(file) X(filePdf) X(folder) X(folderCheck) X(folderOpen)     \
  X(gear) X(help) X(home) X(info) X(language) X(menu) X(openInNew) X(play) X(print)          \
  X(refresh) X(save) X(search) X(upload) X(warning)

enum class RVIcons {
#define RV_ICONS_ENUM(name) name,
  RV_ICONS_LIST(RV_ICONS_ENUM)
#undef RV_ICONS_ENUM
};

// Every value in declaration order.
const std::vector<RVIcons>& allRVIcons();
// The value's name ("folderCheck"; "delete" for delete_).
std::string nameOf(RVIcons icon);
// "RVIcons.folderCheck".
std::string toString(RVIcons icon);

// One SVG icon: its name in the line-icon set it follows and the document.
// Every document has the same root: width, height 24, viewBox 0 0 24 24,
// fill none, stroke #000000, stroke-width 2, round caps and joins, one
// attribute per line.
struct RVLucideIconsSvg {
  const char* name;
  const char* svg;
};

// A glyph of an icon font. Glyphs are never mirrored for right-to-left text.
struct RVIconData {
  char32_t codePoint;
  const char* fontFamily;
  const char* fontPackage;  // nullptr for fonts that come with the system
  bool matchTextDirection = false;
};

inline constexpr const char* kMaterialIcons = "Material Icons";
inline constexpr const char* kFontAwesome = "FontAwesome";
inline constexpr const char* kImpositionIcons = "RVImpositionIcons";

// The SVG of an icon, or nullptr when it is drawn from a glyph.
const RVLucideIconsSvg* svgOf(RVIcons icon);
// The glyph of an icon; throws std::out_of_range naming the icon when the
// glyph table has none.
RVIconData iconData(RVIcons icon);
// The glyph, or nothing.
std::optional<RVIconData> maybeIconData(RVIcons icon);
// The number of distinct SVG documents in the SVG table.
int svgTableSize();

// The drawings of the kit's own icon font, one SVG document per code point
// from 0xF101; nullptr for other code points.
const char* impositionGlyphSvg(char32_t codePoint);

// The SVG text as drawn: the first `stroke-width="2"` becomes
// `stroke-width="1.6"`; a document that writes its stroke width otherwise is
// returned unchanged.
std::string thinnedSvg(const std::string& svg);

}  // namespace pkg_icons
