/*
 * Cheap tests on the outer characters of a text; the full nlohmann parse runs only once the shape
 * fits, and colours pass as #rgb or #rrggbb.
 */
#include "pkg_core/looks_like_util.h"

#include <nlohmann/json.hpp>

namespace pkg_core {

bool looksLikeJsonObject(std::string_view s) {
  return s.size() >= 2 && s.front() == '{' && s.back() == '}';
}

bool looksLikeJsonArray(std::string_view s) {
  return s.size() >= 2 && s.front() == '[' && s.back() == ']';
}

// accept checks the grammar without building a value or throwing.
bool isJsonParsable(std::string_view s) { return nlohmann::json::accept(s); }

bool looksLikeJson(std::string_view s) {
  return (looksLikeJsonObject(s) || looksLikeJsonArray(s)) && isJsonParsable(s);
}

bool looksLikeHexColor(std::string_view s) {
  if ((s.size() != 4 && s.size() != 7) || s[0] != '#') return false;
  for (char c : s.substr(1)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

}  // namespace pkg_core
