// The two shared patterns. They are matched by hand-written scanners with the
// semantics of the regular expressions below (leftmost match, greedy), so the
// number and text operations that use them stay allocation-free.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pkg_core {

struct PatternMatch {
  std::size_t position;  // byte offset of the match (= of group 1)
  std::size_t length;
};

class SharedPattern {
 public:
  using Matcher = std::size_t (*)(std::string_view, std::size_t);
  constexpr SharedPattern(std::string_view pattern, Matcher matchAt)
      : pattern_(pattern), matchAt_(matchAt) {}

  std::string_view pattern() const { return pattern_; }
  // The leftmost match, or none.
  std::optional<PatternMatch> firstMatch(std::string_view text) const;
  bool hasMatch(std::string_view text) const { return firstMatch(text).has_value(); }

 private:
  std::string_view pattern_;
  Matcher matchAt_;  // length of a match starting exactly at the offset, 0 for none
};

// "\s{2,}": two or more white-space characters.
const SharedPattern& reMultipleSpaces();
// "([+-]?\d*\.?\d+(?:[eE][+-]?\d+)?)": an optionally signed decimal number.
const SharedPattern& reDouble();

}  // namespace pkg_core
