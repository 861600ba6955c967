#pragma once

#include <string_view>

namespace pkg_core {

// Starts with "{" and ends with "}"; nothing is trimmed.
bool looksLikeJsonObject(std::string_view s);
// Starts with "[" and ends with "]"; nothing is trimmed.
bool looksLikeJsonArray(std::string_view s);
// Decodes as any JSON value.
bool isJsonParsable(std::string_view s);
// An object or array shape that also decodes; the shape is tested first.
bool looksLikeJson(std::string_view s);
// "#" and exactly three or six hexadecimal digits, either case.
bool looksLikeHexColor(std::string_view s);

}  // namespace pkg_core
