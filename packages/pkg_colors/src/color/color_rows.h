// The literal rows of the six colour tables: {hex, display name, key}. The data files
// beside this header are written by tools/colors (colors_gen).
#pragma once

namespace pkg_colors {

extern const char* const kNamedRows[501][3];
extern const char* const kGuideCoatedRows[2140][3];
extern const char* const kGuideUncoatedRows[2140][3];
extern const char* const kCmykCoatedRows[2864][3];
extern const char* const kCmykUncoatedRows[2864][3];
extern const char* const kRalRows[213][3];

}  // namespace pkg_colors
