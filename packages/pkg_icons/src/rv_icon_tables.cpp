// The drawing tables of the icon set: line drawings of our own in one SVG form
// (so the stroke-width rule applies to all of them), the font glyphs in the
// alphabetical order of the names, and the drawings of the kit's own icon
// font.
#include <map>

#include "pkg_icons/rv_icons.h"
#include "rv_icon_tables.h"

namespace pkg_icons {
namespace {

// The root element every drawing starts with, one attribute a line.
#define RV_SVG_ROOT                              \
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
constexpr RVLucideIconsSvg k_add{"square-plus", RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" />
  <path d="M8 12h8" />
  <path d="M12 8v8" />
</svg>
)"};
constexpr RVLucideIconsSvg k_application{"settings", RV_SVG_ROOT R"(  <circle cx="12" cy="12" r="3" />
  <path d="M10.3 2.6h3.4l.6 2.6 1.9 1.1 2.5-.8 1.7 2.9-2 1.8v2.2l2 1.8-1.7 2.9-2.5-.8-1.9 1.1-.6 2.6h-3.4l-.6-2.6-1.9-1.1-2.5.8-1.7-2.9 2-1.8v-2.2l-2-1.8 1.7-2.9 2.5.8 1.9-1.1z" />
</svg>
)"};
constexpr RVLucideIconsSvg k_arrowDropDown{"triangle-down", RV_SVG_ROOT R"(  <path d="M7 10h10l-5 5z" />
</svg>
)"};
constexpr RVLucideIconsSvg k_book{"book", RV_SVG_ROOT R"(  <path d="M4 19.5v-15A2.5 2.5 0 0 1 6.5 2H20v20H6.5A2.5 2.5 0 0 1 4 19.5z" />
  <path d="M4 19.5A2.5 2.5 0 0 1 6.5 17H20" />
</svg>
)"};
constexpr RVLucideIconsSvg k_bookmark{"bookmark", RV_SVG_ROOT R"(  <path d="M19 21l-7-5-7 5V5a2 2 0 0 1 2-2h10a2 2 0 0 1 2 2z" />
</svg>
)"};
constexpr RVLucideIconsSvg k_check{"check", RV_SVG_ROOT R"(  <path d="M20 6 9 17l-5-5" />
</svg>
)"};
constexpr RVLucideIconsSvg k_checkboxChecked{"square-check", RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" />
  <path d="M8 12l3 3 5-6" />
</svg>
)"};
constexpr RVLucideIconsSvg k_checkboxUnchecked{"square", RV_SVG_ROOT R"(  <rect x="3" y="3" width="18" height="18" rx="2" />
</svg>
)"};
constexpr RVLucideIconsSvg k_chevronDown{"chevron-down", RV_SVG_ROOT R"(  <path d="M6 9l6 6 6-6" />
</svg>
)"};
constexpr RVLucideIconsSvg k_chevronLeft{"chevron-left", RV_SVG_ROOT R"(  <path d="M15 18l-6-6 6-6" />
</svg>
)"};
constexpr RVLucideIconsSvg k_chevronRight{"chevron-right", RV_SVG_ROOT R"(  <path d="M9 18l6-6-6-6" />
</svg>
)"};
constexpr RVLucideIconsSvg k_chevronUp{"chevron-up", RV_SVG_ROOT R"(  <path d="M18 15l-6-6-6 6" />
</svg>
)"};
constexpr RVLucideIconsSvg k_close{"x", RV_SVG_ROOT R"(  <path d="M18 6 6 18" />
  <path d="M6 6l12 12" />
</svg>
)"};
constexpr RVLucideIconsSvg k_cloudUpload{"cloud-upload", RV_SVG_ROOT R"(  <path d="M7 18a5 5 0 0 1-.6-9.96A6 6 0 0 1 17.7 8.5 4.5 4.5 0 0 1 17.5 18" />
  <path d="M12 12v9" />
  <path d="M8.5 15.5 12 12l3.5 3.5" />
</svg>
)"};
constexpr RVLucideIconsSvg k_compose{"puzzle", RV_SVG_ROOT R"(  <path d="M5 7h3.5a2.5 2.5 0 1 1 5 0H17v3.5a2.5 2.5 0 1 1 0 5V19h-3.5a2.5 2.5 0 1 0-5 0H5v-3.5a2.5 2.5 0 1 0 0-5z" />
</svg>
)"};
constexpr RVLucideIconsSvg k_copy{"copy", RV_SVG_ROOT R"(  <rect x="8" y="8" width="14" height="14" rx="2" />
  <path d="M4 16a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2h10a2 2 0 0 1 2 2" />
</svg>
)"};
constexpr RVLucideIconsSvg k_delete_{"trash-2", RV_SVG_ROOT R"(  <path d="M3 6h18" />
  <path d="M19 6v14a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2V6" />
  <path d="M8 6V4a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2" />
  <line x1="10" y1="11" x2="10" y2="17" />
  <line x1="14" y1="11" x2="14" y2="17" />
</svg>
)"};
constexpr RVLucideIconsSvg k_download{"download", RV_SVG_ROOT R"(  <path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4" />
  <path d="M7 10l5 5 5-5" />
  <path d="M12 15V3" />
</svg>
)"};
constexpr RVLucideIconsSvg k_edit{"pencil", RV_SVG_ROOT R"(  <path d="M17 3l4 4L8 20H4v-4z" />
  <path d="M14 6l4 4" />
</svg>
)"};
constexpr RVLucideIconsSvg k_error{"circle-alert", RV_SVG_ROOT R"(  <circle cx="12" cy="12" r="10" />
  <line x1="12" y1="8" x2="12" y2="12" />
  <line x1="12" y1="16" x2="12.01" y2="16" />
</svg>
)"};
constexpr RVLucideIconsSvg k_file{"file", RV_SVG_ROOT R"(  <path d="M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z" />
  <path d="M14 2v6h6" />
</svg>
)"};
constexpr RVLucideIconsSvg k_filePdf{"file-text", RV_SVG_ROOT R"(  <path d="M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z" />
  <path d="M14 2v6h6" />
  <path d="M8 9h2" />
  <path d="M8 13h8" />
  <path d="M8 17h8" />
</svg>
)"};
constexpr RVLucideIconsSvg k_folder{"folder", RV_SVG_ROOT R"(  <path d="M3 6a2 2 0 0 1 2-2h4l2 3h8a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />
</svg>
)"};
constexpr RVLucideIconsSvg k_folderCheck{"folder-check", RV_SVG_ROOT R"(  <path d="M3 6a2 2 0 0 1 2-2h4l2 3h8a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />
  <path d="M9 13.5l2 2 4-4" />
</svg>
)"};
constexpr RVLucideIconsSvg k_folderOpen{"folder-open", RV_SVG_ROOT R"(  <path d="M5 20a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h4l2 3h6a2 2 0 0 1 2 2v2" />
  <path d="M5 20l2.7-7.4A2 2 0 0 1 9.6 11H21l-2.7 7.6A2 2 0 0 1 16.4 20z" />
</svg>
)"};
constexpr RVLucideIconsSvg k_gear{"cog", RV_SVG_ROOT R"(  <circle cx="12" cy="12" r="7" />
  <circle cx="12" cy="12" r="2.5" />
  <path d="M12 2v3" />
  <path d="M12 19v3" />
  <path d="M2 12h3" />
  <path d="M19 12h3" />
  <path d="M4.9 4.9 7 7" />
  <path d="M17 17l2.1 2.1" />
  <path d="M4.9 19.1 7 17" />
  <path d="M17 7l2.1-2.1" />
</svg>
)"};
constexpr RVLucideIconsSvg k_help{"circle-help", RV_SVG_ROOT R"(  <circle cx="12" cy="12" r="10" />
  <path d="M9.1 9a3 3 0 0 1 5.8 1c0 2-3 3-3 3" />
  <line x1="12" y1="17" x2="12.01" y2="17" />
</svg>
)"};
constexpr RVLucideIconsSvg k_home{"house", RV_SVG_ROOT R"(  <path d="M3 10l9-7 9 7v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />
  <path d="M9 22V12h6v10" />
</svg>
)"};
constexpr RVLucideIconsSvg k_info{"info", RV_SVG_ROOT R"(  <circle cx="12" cy="12" r="10" />
  <line x1="12" y1="16" x2="12" y2="12" />
  <line x1="12" y1="8" x2="12.01" y2="8" />
</svg>
)"};
constexpr RVLucideIconsSvg k_language{"globe", RV_SVG_ROOT R"(  <circle cx="12" cy="12" r="10" />
  <path d="M2 12h20" />
  <path d="M12 2a15 15 0 0 1 0 20 15 15 0 0 1 0-20z" />
</svg>
)"};
constexpr RVLucideIconsSvg k_menu{"menu", RV_SVG_ROOT R"(  <line x1="4" y1="6" x2="20" y2="6" />
  <line x1="4" y1="12" x2="20" y2="12" />
  <line x1="4" y1="18" x2="20" y2="18" />
</svg>
)"};
constexpr RVLucideIconsSvg k_openInNew{"external-link", RV_SVG_ROOT R"(  <path d="M15 3h6v6" />
  <path d="M10 14 21 3" />
  <path d="M18 13v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h6" />
</svg>
)"};
constexpr RVLucideIconsSvg k_play{"play", RV_SVG_ROOT R"(  <path d="M6 3l14 9-14 9z" />
</svg>
)"};
constexpr RVLucideIconsSvg k_print{"printer", RV_SVG_ROOT R"(  <path d="M6 9V2h12v7" />
  <path d="M6 18H4a2 2 0 0 1-2-2v-5a2 2 0 0 1 2-2h16a2 2 0 0 1 2 2v5a2 2 0 0 1-2 2h-2" />
  <rect x="6" y="14" width="12" height="8" />
</svg>
)"};
constexpr RVLucideIconsSvg k_refresh{"refresh-cw", RV_SVG_ROOT R"(  <path d="M21 12a9 9 0 0 1-15.5 6.2L3 16" />
  <path d="M3 12a9 9 0 0 1 15.5-6.2L21 8" />
  <path d="M21 3v5h-5" />
  <path d="M3 21v-5h5" />
</svg>
)"};
constexpr RVLucideIconsSvg k_save{"save", RV_SVG_ROOT R"(  <path d="M19 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h11l5 5v11a2 2 0 0 1-2 2z" />
  <path d="M17 21v-8H7v8" />
  <path d="M7 3v5h8" />
</svg>
)"};
constexpr RVLucideIconsSvg k_search{"search", RV_SVG_ROOT R"(  <circle cx="11" cy="11" r="8" />
  <path d="M21 21l-4.3-4.3" />
</svg>
)"};
constexpr RVLucideIconsSvg k_upload{"upload", RV_SVG_ROOT R"(  <path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4" />
  <path d="M17 8l-5-5-5 5" />
  <path d="M12 3v12" />
</svg>
)"};
constexpr RVLucideIconsSvg k_warning{"triangle-alert", RV_SVG_ROOT R"(  <path d="M10.3 3.9 1.8 18a2 2 0 0 0 1.7 3h17a2 2 0 0 0 1.7-3L13.7 3.9a2 2 0 0 0-3.4 0z" />
  <line x1="12" y1="9" x2="12" y2="13" />
  <line x1="12" y1="17" x2="12.01" y2="17" />
</svg>
)"};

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

const std::map<RVIcons, const RVLucideIconsSvg*>& svgTable() {
  static const std::map<RVIcons, const RVLucideIconsSvg*> table = {
      {RVIcons::add, &k_add},
      {RVIcons::application, &k_application},
      {RVIcons::arrowDropDown, &k_arrowDropDown},
      {RVIcons::book, &k_book},
      {RVIcons::bookmark, &k_bookmark},
      {RVIcons::check, &k_check},
      {RVIcons::checkboxChecked, &k_checkboxChecked},
      {RVIcons::checkboxUnchecked, &k_checkboxUnchecked},
      {RVIcons::chevronDown, &k_chevronDown},
      {RVIcons::chevronLeft, &k_chevronLeft},
      {RVIcons::chevronRight, &k_chevronRight},
      {RVIcons::chevronUp, &k_chevronUp},
      {RVIcons::close, &k_close},
      {RVIcons::cloudUpload, &k_cloudUpload},
      {RVIcons::compose, &k_compose},
      {RVIcons::copy, &k_copy},
      {RVIcons::delete_, &k_delete_},
      {RVIcons::download, &k_download},
      {RVIcons::edit, &k_edit},
      {RVIcons::error, &k_error},
      {RVIcons::file, &k_file},
      {RVIcons::filePdf, &k_filePdf},
      {RVIcons::folder, &k_folder},
      {RVIcons::folderCheck, &k_folderCheck},
      {RVIcons::folderOpen, &k_folderOpen},
      {RVIcons::gear, &k_gear},
      {RVIcons::help, &k_help},
      {RVIcons::home, &k_home},
      {RVIcons::info, &k_info},
      {RVIcons::language, &k_language},
      {RVIcons::menu, &k_menu},
      {RVIcons::openInNew, &k_openInNew},
      {RVIcons::play, &k_play},
      {RVIcons::print, &k_print},
      {RVIcons::refresh, &k_refresh},
      {RVIcons::save, &k_save},
      {RVIcons::search, &k_search},
      {RVIcons::upload, &k_upload},
      {RVIcons::warning, &k_warning},
  };
  return table;
}

const std::map<RVIcons, RVIconData>& glyphTable() {
  static const std::map<RVIcons, RVIconData> table = {
      {RVIcons::abc, {0xEB94, kMaterialIcons, nullptr}},
      {RVIcons::add, {0xE145, kMaterialIcons, nullptr}},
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
      {RVIcons::applications, {0xE5C3, kMaterialIcons, nullptr}},
      {RVIcons::arrangeAllDown, {0xE258, kMaterialIcons, nullptr}},
      {RVIcons::arrangeAllUp, {0xE25A, kMaterialIcons, nullptr}},
      {RVIcons::arrangeBottom, {0xE882, kMaterialIcons, nullptr}},
      {RVIcons::arrangeTop, {0xE883, kMaterialIcons, nullptr}},
      {RVIcons::arrowDropDown, {0xE5C5, kMaterialIcons, nullptr}},
      {RVIcons::checkboxChecked, {0xE834, kMaterialIcons, nullptr}},
      {RVIcons::checkboxUnchecked, {0xE835, kMaterialIcons, nullptr}},
      {RVIcons::cloudUpload, {0xE2C3, kMaterialIcons, nullptr}},
      {RVIcons::error, {0xE000, kMaterialIcons, nullptr}},
      {RVIcons::folder, {0xE2C7, kMaterialIcons, nullptr}},
      {RVIcons::gear, {0xE8B8, kMaterialIcons, nullptr}},
  };
  return table;
}

const char* impositionGlyphSvg(char32_t codePoint) {
  constexpr char32_t first = 0xF101;
  constexpr char32_t count = sizeof kAnchorSvgs / sizeof kAnchorSvgs[0];
  if (codePoint < first || codePoint >= first + count) return nullptr;
  return kAnchorSvgs[codePoint - first];
}

}  // namespace pkg_icons
