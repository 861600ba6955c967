/*
 * Checks SemanticVersion in three steps: splitting a text into its parts, refusing malformed texts
 * with an exception, and ordering parsed versions.
 */
#include "pkg_local_services/semantic_version.h"

#include <gtest/gtest.h>

namespace pkg_local_services {
namespace {

TEST(SemanticVersionTest, ReadsAllParts) {
  auto v = SemanticVersion::parse("1.24.3-rc.1+build.7");
  EXPECT_EQ(v.major(), 1u);
  EXPECT_EQ(v.minor(), 24u);
  EXPECT_EQ(v.patch(), 3u);
  // Identifiers are split at the dots and kept as text, so toString() can give back the exact
  // input.
  EXPECT_EQ(v.preRelease(), (std::vector<std::string>{"rc", "1"}));
  EXPECT_EQ(v.build(), (std::vector<std::string>{"build", "7"}));
  EXPECT_EQ(v.toString(), "1.24.3-rc.1+build.7");
}

TEST(SemanticVersionTest, RefusesWhatIsNoVersion) {
  // The whole text must match: missing parts, leading zeros, empty identifiers, a "v" in front and
  // surrounding text are all refused.
  for (const char* text : {"", "1.24", "1.24.0 extra", "1.24.0.1", "v1.24.0", "01.2.3", "1.2.x",
                           "1.2.3-", "1.2.3+", "1.2.3-a..b", "1.2.3-01", "1..3", " 1.2.3"}) {
    EXPECT_THROW(SemanticVersion::parse(text), SemanticVersionFormatException) << text;
  }
}

TEST(SemanticVersionTest, OrdersByPrecedence) {
  // Each version is lower than the next one.
  const char* ascending[] = {"1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                             "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",       "1.0.0",
                             "1.23.0",       "1.23.10",       "1.24.0",           "2.0.0"};
  // Compares neighbours only. beta.2 before beta.11 shows numeric comparison, alpha.1 before
  // alpha.beta puts numbers below words, and rc.1 before 1.0.0 puts a pre-release below its
  // release.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto a = SemanticVersion::parse(ascending[i]);
    auto b = SemanticVersion::parse(ascending[i + 1]);
    EXPECT_LT(a, b) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(b, a) << ascending[i + 1] << " > " << ascending[i];
  }
  // Build data takes no part in comparison.
  EXPECT_EQ(SemanticVersion::parse("1.24.0+a"), SemanticVersion::parse("1.24.0+b"));
}

}  // namespace
}  // namespace pkg_local_services
