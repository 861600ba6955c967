// Semantic versions: "major.minor.patch", an optional pre-release part after
// "-" and an optional build part after "+". Ordering follows the usual
// precedence: a pre-release sorts before its release, build parts are ignored.
#pragma once

#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pkg_local_services {

class SemanticVersionFormatException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SemanticVersion {
 public:
  SemanticVersion(std::uint64_t major, std::uint64_t minor, std::uint64_t patch,
                  std::vector<std::string> preRelease = {}, std::vector<std::string> build = {});

  // Raises SemanticVersionFormatException for anything that is not exactly a version.
  static SemanticVersion parse(std::string_view text);

  std::uint64_t major() const { return major_; }
  std::uint64_t minor() const { return minor_; }
  std::uint64_t patch() const { return patch_; }
  const std::vector<std::string>& preRelease() const { return preRelease_; }
  const std::vector<std::string>& build() const { return build_; }
  std::string toString() const;

  // Precedence only: versions that differ in their build part compare equal.
  friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
  friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) {
    return (a <=> b) == 0;
  }

 private:
  std::uint64_t major_, minor_, patch_;
  std::vector<std::string> preRelease_;
  std::vector<std::string> build_;
};

}  // namespace pkg_local_services
