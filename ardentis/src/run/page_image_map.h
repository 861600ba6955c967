#pragma once

#include <map>
#include <string>
#include <vector>

namespace ardentis {

// Per input file its page images in page order; "" for a page without one.
using PageImageMap = std::map<std::string, std::vector<std::string>>;

}  // namespace ardentis
