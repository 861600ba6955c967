#pragma once

#include <string>

namespace pdf_page_boxes {

// A file name (bytes) as text for a JSON string: valid UTF-8 stays as it
// is; a byte that is not part of valid UTF-8 becomes "\xNN" (two upper-case
// hex digits), and a backslash becomes "\\", so distinct names stay distinct.
std::string jsonText(const std::string& bytes);

}  // namespace pdf_page_boxes
