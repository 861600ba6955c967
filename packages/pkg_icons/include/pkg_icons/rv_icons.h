// The kit's icon names and the two tables that say how each is drawn: an
// SVG line drawing, else a glyph of an icon font.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pkg_icons {

// Every icon name, in alphabetical order.
// clang-format off
#define RV_ICONS_LIST(X)                                                                     \
  X(abc) X(add) X(alarmClock) X(alignCenter) X(alignJustify) X(alignLeft) X(alignRight)      \
  X(anchorCenterBottom) X(anchorCenterCenter) X(anchorCenterTop) X(anchorHCenter)            \
  X(anchorHLeft) X(anchorHRight) X(anchorLeftBottom) X(anchorLeftCenter) X(anchorLeftTop)    \
  X(anchorRightBottom) X(anchorRightCenter) X(anchorRightTop) X(anchorVBottom)               \
  X(anchorVCenter) X(anchorVTop) X(application) X(applications) X(archive)                   \
  X(arrangeAllDown) X(arrangeAllUp) X(arrangeBottom) X(arrangeTop) X(arrowDown)              \
  X(arrowDownUp) X(arrowDropDown) X(arrowLeft) X(arrowLeftRight) X(arrowRight) X(arrowUp)    \
  X(atSign) X(award) X(barChart) X(battery) X(bell) X(bellOff) X(bold) X(book) X(bookmark)   \
  X(box) X(boxes) X(briefcase) X(brush) X(bug) X(building) X(calculator) X(calendar)         \
  X(camera) X(check) X(checkboxChecked) X(checkboxUnchecked) X(chevronDown) X(chevronLeft)   \
  X(chevronRight) X(chevronUp) X(circle) X(circleCheck) X(circleDot) X(circleMinus)          \
  X(circlePlus) X(circleX) X(clipboard) X(clipboardCheck) X(clipboardList) X(clock)          \
  X(close) X(cloud) X(cloudDownload) X(cloudUpload) X(code) X(columns) X(command)            \
  X(compass) X(compose) X(contrast) X(copy) X(cpu) X(creditCard) X(crop) X(crosshair)        \
  X(database) X(delete_) X(disc) X(dollarSign) X(download) X(droplet) X(edit) X(ellipsis)    \
  X(ellipsisVertical) X(eraser) X(error) X(euro) X(eye) X(eyeOff) X(file) X(fileCheck)       \
  X(fileCode) X(fileDown) X(fileImage) X(fileMinus) X(filePdf) X(filePlus) X(files)          \
  X(fileSearch) X(fileUp) X(fileX) X(film) X(filter) X(flag) X(flipHorizontal)               \
  X(flipVertical) X(folder) X(folderCheck) X(folderDown) X(folderOpen) X(folderPlus)         \
  X(folders) X(folderSearch) X(folderUp) X(gear) X(gift) X(grid) X(grip) X(gripVertical)     \
  X(hash) X(heart) X(help) X(history) X(home) X(hourglass) X(image) X(images) X(inbox)       \
  X(info) X(italic) X(key) X(keyboard) X(language) X(layers) X(layoutGrid) X(layoutList)     \
  X(layoutTemplate) X(lightbulb) X(link) X(list) X(listChecks) X(listOrdered) X(loader)      \
  X(lock) X(lockOpen) X(logIn) X(logOut) X(mail) X(map) X(mapPin) X(maximize) X(maximize2)   \
  X(menu) X(messageSquare) X(mic) X(minimize) X(minimize2) X(minus) X(monitor) X(moon)       \
  X(mousePointer) X(move) X(music) X(openInNew) X(package) X(palette) X(paperclip) X(pause)  \
  X(penTool) X(percent) X(phone) X(pin) X(play) X(plus) X(power) X(print) X(redo)            \
  X(refresh) X(repeat) X(rotateCcw) X(rotateCw) X(ruler) X(save) X(scale) X(scan)            \
  X(scissors) X(search) X(send) X(server) X(share) X(shield) X(shoppingCart) X(shuffle)      \
  X(undo) X(upload) X(warning)
// clang-format on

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
  const char* fontPackage;  // the package whose resources hold the font; nullptr: the system's
  bool matchTextDirection = false;
};

inline constexpr const char* kMaterialIcons = "Material Icons";
inline constexpr const char* kMaterialIconsOutlined = "Material Icons Outlined";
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

// A file of the Lucide set in the table's form: without the set's licence
// comment and CSS class, stroked in #000000 instead of the current colour.
std::string tableFormOfLucideSvg(const std::string& file);

// The drawings of the kit's own icon font, one SVG document per code point
// from 0xF101; nullptr for other code points.
const char* impositionGlyphSvg(char32_t codePoint);

// The SVG text as drawn: the first `stroke-width="2"` becomes
// `stroke-width="1.6"`; a document that writes its stroke width otherwise is
// returned unchanged.
std::string thinnedSvg(const std::string& svg);

}  // namespace pkg_icons
