#pragma once

// Small byte-wise text helpers of the content steps. Content and colour-space
// texts are bytes, not UTF-8, so nothing here decodes characters.

#include <string>
#include <string_view>
#include <vector>

namespace rur_eridu::content_text {

inline bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == '\0';
}

inline std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The part after the first `marker`; all of `s` when it does not occur.
inline std::string_view afterFirst(std::string_view s, std::string_view marker) {
  const auto p = s.find(marker);
  return p == std::string_view::npos ? s : s.substr(p + marker.size());
}

// The part before the first `marker`; all of `s` when it does not occur.
inline std::string_view beforeFirst(std::string_view s, std::string_view marker) {
  const auto p = s.find(marker);
  return p == std::string_view::npos ? s : s.substr(0, p);
}

inline std::string_view between(std::string_view s, std::string_view start, std::string_view end) {
  return beforeFirst(afterFirst(s, start), end);
}

// Split at every single blank (empty parts kept).
inline std::vector<std::string_view> splitBlanks(std::string_view s) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto p = s.find(' ');
    parts.push_back(s.substr(0, p));
    if (p == std::string_view::npos) break;
    s.remove_prefix(p + 1);
  }
  return parts;
}

// Split at runs of white space, none empty.
inline std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isBlank(s[i])) ++i;
    const std::size_t start = i;
    while (i < s.size() && !isBlank(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Every run of white space becomes one blank; trimmed.
inline std::string squeeze(std::string_view s) {
  std::string out;
  for (std::string_view w : words(s)) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

}  // namespace rur_eridu::content_text
