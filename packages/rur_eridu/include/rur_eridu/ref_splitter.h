#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rur_eridu::RefSplitter {

// "12 0 R" with single blanks; the two numbers are not checked.
bool isRefId(std::string_view text);
// The reference texts in a text of nothing but references.
std::vector<std::string> toRefIds(std::string_view text);

}  // namespace rur_eridu::RefSplitter
