/*
 * Shares both drawing tables between the icon lookups and the tests.
 */
#pragma once

#include <map>

#include "pkg_icons/rv_icons.h"

namespace pkg_icons {

const std::map<RVIcons, const RVLucideIconsSvg*>& svgTable();
const std::map<RVIcons, RVIconData>& glyphTable();

}  // namespace pkg_icons
