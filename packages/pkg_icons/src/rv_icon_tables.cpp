// The drawing tables of the icon set: the Lucide icons in one SVG form (so
// the stroke-width rule applies to all of them), the font glyphs in the
// alphabetical order of the names, and the drawings of the kit's own icon
// font.
#include <QFile>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>

#include "pkg_icons/rv_icons.h"
#include "rv_icon_tables.h"

namespace pkg_icons {
namespace {

// Reads one drawing from the compiled-in resources. A throw here leaves the static table in
// svgTable() unbuilt, so the exception reaches whoever looked up an icon, and the next lookup
// tries again.
std::string lucideResource(const char* name) {
  QFile file(QStringLiteral(":/pkg_icons/lucide/%1.svg").arg(QLatin1String(name)));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(std::string("The Lucide icon \"") + name +
                             "\" is not in the resources");
  }
  return file.readAll().toStdString();
}

// The root element every drawing starts with, one attribute a line.
#define RV_SVG_ROOT                             \
  "<svg xmlns=\"http://www.w3.org/2000/svg\"\n" \
  "  width=\"24\"\n"                            \
  "  height=\"24\"\n"                           \
  "  viewBox=\"0 0 24 24\"\n"                   \
  "  fill=\"none\"\n"                           \
  "  stroke=\"#000000\"\n"                      \
  "  stroke-width=\"2\"\n"                      \
  "  stroke-linecap=\"round\"\n"                \
  "  stroke-linejoin=\"round\"\n"               \
  ">\n"
// The position in this array is the code point: entry i belongs to 0xF101 + i, and glyphTable()
// relies on the same order, so a drawing inserted in the middle shifts all later ones. In the nine
// point anchors a 5 × 5 square sits in a dashed frame with its corner at 5.5, 9.5 or 13.5 on each
// axis; 9.5 + 2.5 = 12 is the centre of the 24-unit box. The H and V drawings show a guide line
// with two bars set against it.
constexpr const char* kAnchorSvgs[] = {
    // anchorCenterBottom
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <rect x="9.5" y="13.5" width="5" height="5" rx="1" />
</svg>
)",
    // anchorCenterCenter
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <rect x="9.5" y="9.5" width="5" height="5" rx="1" />
</svg>
)",
    // anchorCenterTop
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <rect x="9.5" y="5.5" width="5" height="5" rx="1" />
</svg>
)",
    // anchorHCenter
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <line x1="12" y1="5" x2="12" y2="19" />
  <path d="M7 8h10" />
  <path d="M9 16h6" />
</svg>
)",
    // anchorHLeft
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <line x1="6" y1="5" x2="6" y2="19" />
  <path d="M6 8h10" />
  <path d="M6 16h6" />
</svg>
)",
    // anchorHRight
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <line x1="18" y1="5" x2="18" y2="19" />
  <path d="M8 8h10" />
  <path d="M12 16h6" />
</svg>
)",
    // anchorLeftBottom
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <rect x="5.5" y="13.5" width="5" height="5" rx="1" />
</svg>
)",
    // anchorLeftCenter
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <rect x="5.5" y="9.5" width="5" height="5" rx="1" />
</svg>
)",
    // anchorLeftTop
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <rect x="5.5" y="5.5" width="5" height="5" rx="1" />
</svg>
)",
    // anchorRightBottom
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <rect x="13.5" y="13.5" width="5" height="5" rx="1" />
</svg>
)",
    // anchorRightCenter
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <rect x="13.5" y="9.5" width="5" height="5" rx="1" />
</svg>
)",
    // anchorRightTop
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <rect x="13.5" y="5.5" width="5" height="5" rx="1" />
</svg>
)",
    // anchorVBottom
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <line x1="5" y1="18" x2="19" y2="18" />
  <path d="M8 8v10" />
  <path d="M16 12v6" />
</svg>
)",
    // anchorVCenter
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <line x1="5" y1="12" x2="19" y2="12" />
  <path d="M8 7v10" />
  <path d="M16 9v6" />
</svg>
)",
    // anchorVTop
    RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" stroke-dasharray="2 3" />
  <line x1="5" y1="6" x2="19" y2="6" />
  <path d="M8 6v10" />
  <path d="M16 6v6" />
</svg>
)",
};

}  // namespace

// The Lucide icons: the documents are the set's own files, compiled into the
// resources by the build, in the form every document of the table has.
const std::map<RVIcons, const RVLucideIconsSvg*>& svgTable() {
  // Built on the first call and shared from then on. The initialiser reads and converts every
  // listed resource at once, so one missing file makes the whole lookup fail, not just its own
  // icon.
  static const std::map<RVIcons, const RVLucideIconsSvg*> table = [] {
    struct Row {
      RVIcons icon;
      const char* name;
    };
    static const Row rows[] = {
#include "lucide_icons.inc"
    };
    // Kept for the life of the process: the records point into them.
    static std::deque<std::string> texts;
    // A deque does not move its elements on push_back, so both the c_str() pointers into the texts
    // and the addresses of the records stay valid while rows are added. A vector could relocate
    // them and leave the map with dangling pointers.
    static std::deque<RVLucideIconsSvg> records;
    std::map<RVIcons, const RVLucideIconsSvg*> built;
    for (const Row& row : rows) {
      // The text must be stored before its record is made, since the record only points at the
      // characters.
      texts.push_back(tableFormOfLucideSvg(lucideResource(row.name)));
      records.push_back({row.name, texts.back().c_str()});
      // emplace keeps the first entry, so a second row for the same icon would have no effect on
      // the map.
      built.emplace(row.icon, &records.back());
    }
    return built;
  }();
  return table;
}

// Glyphs by icon. Rows of kImpositionIcons must agree with the order of kAnchorSvgs:
// anchorRightBottom has 0xF10A, and 0xF10A - 0xF101 = 9 is the index of its drawing. Some icons,
// such as add and application, have an SVG as well; RVIcon then draws the SVG, and the row here
// only answers iconData and maybeIconData.
const std::map<RVIcons, RVIconData>& glyphTable() {
  static const std::map<RVIcons, RVIconData> table = {
      {RVIcons::abc, {0xEB94, kMaterialIconsOutlined, "pkg_icons"}},
      {RVIcons::add, {0xE145, kMaterialIconsOutlined, "pkg_icons"}},
      {RVIcons::anchorCenterBottom, {0xF101, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorCenterCenter, {0xF102, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorCenterTop, {0xF103, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorHCenter, {0xF104, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorHLeft, {0xF105, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorHRight, {0xF106, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorLeftBottom, {0xF107, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorLeftCenter, {0xF108, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorLeftTop, {0xF109, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorRightBottom, {0xF10A, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorRightCenter, {0xF10B, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorRightTop, {0xF10C, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorVBottom, {0xF10D, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorVCenter, {0xF10E, kImpositionIcons, "pkg_icons"}},
      {RVIcons::anchorVTop, {0xF10F, kImpositionIcons, "pkg_icons"}},
      {RVIcons::application, {0xF013, kFontAwesome, nullptr}},
      {RVIcons::applications, {0xE5C3, kMaterialIcons, "pkg_icons"}},
      {RVIcons::arrangeAllDown, {0xE258, kMaterialIconsOutlined, "pkg_icons"}},
      {RVIcons::arrangeAllUp, {0xE25A, kMaterialIconsOutlined, "pkg_icons"}},
      {RVIcons::arrangeBottom, {0xE882, kMaterialIconsOutlined, "pkg_icons"}},
      {RVIcons::arrangeTop, {0xE883, kMaterialIconsOutlined, "pkg_icons"}},
      {RVIcons::arrowDropDown, {0xE5C5, kMaterialIconsOutlined, "pkg_icons"}},
      {RVIcons::checkboxChecked, {0xE834, kMaterialIconsOutlined, "pkg_icons"}},
      {RVIcons::checkboxUnchecked, {0xE835, kMaterialIconsOutlined, "pkg_icons"}},
      {RVIcons::cloudUpload, {0xE2C3, kMaterialIconsOutlined, "pkg_icons"}},
      {RVIcons::error, {0xE000, kMaterialIconsOutlined, "pkg_icons"}},
      {RVIcons::folder, {0xE2C7, kMaterialIconsOutlined, "pkg_icons"}},
      {RVIcons::gear, {0xE8B8, kMaterialIconsOutlined, "pkg_icons"}},
      {RVIcons::undo, {0xE166, kMaterialIconsOutlined, "pkg_icons"}},
  };
  return table;
}

// Works line by line and relies on the set's layout of one attribute a line. A file starting with
// a comment line, "<svg", a class line and an xmlns line first loses the comment and the class;
// the remaining "<svg" and xmlns lines are then joined into one.
std::string tableFormOfLucideSvg(const std::string& file) {
  std::string out;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t end = file.find('\n', at);
    // A last line without a newline runs to the end of the text; it gains one in the output, and
    // the next start position lies past the end, which stops the loop.
    if (end == std::string::npos) end = file.size();
    std::string line = file.substr(at, end - at);
    at = end + 1;
    // The set's licence comment and its CSS class are not part of the drawing.
    if (line.rfind("<!--", 0) == 0 || line.find(" class=\"") != std::string::npos) continue;
    // With a fixed colour in place of currentColor the document no longer depends on its
    // surroundings, and its root matches the one RV_SVG_ROOT writes.
    const std::string current = "stroke=\"currentColor\"";
    if (const auto c = line.find(current); c != std::string::npos)
      line.replace(c, current.size(), "stroke=\"#000000\"");
    out += line;
    out += '\n';
  }
  // The namespace stands on the element's own line, as in every document of the table.
  const std::string split = "<svg\n  xmlns=";
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. It
  // has to follow the loop, because in the file the class line can stand between the two parts.
  if (out.rfind(split, 0) == 0) out.replace(0, split.size(), "<svg xmlns=");
  return out;
}

// Turns a code point into an index of kAnchorSvgs. The check comes before the subtraction, as
// char32_t is unsigned and a smaller code point would wrap to a huge index.
const char* impositionGlyphSvg(char32_t codePoint) {
  constexpr char32_t first = 0xF101;
  // Taken from the array, so the range grows with it: 15 drawings cover 0xF101 to 0xF10F, and
  // 0xF110 yields nullptr.
  constexpr char32_t count = sizeof kAnchorSvgs / sizeof kAnchorSvgs[0];
  if (codePoint < first || codePoint >= first + count) return nullptr;
  return kAnchorSvgs[codePoint - first];
}

}  // namespace pkg_icons
