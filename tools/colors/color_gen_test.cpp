// The committed table data must be exactly what the generator writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "color_gen.h"
#include "pkg_colors/color_table.h"

namespace {

const std::filesystem::path kDataDir =
    std::filesystem::path(ARDENTIS_SOURCE_DIR) / "packages/pkg_colors/src/color";

// Reads in binary mode, so the comparison covers line endings too. A file that cannot be opened
// yields an empty string, which shows up as a content mismatch, not as a read error.
std::string committed(const std::string& name) {
  std::ifstream in(kDataDir / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ColorsGen, SyntheticTablesMatchCommittedData) {
  std::vector<std::string> named;
  // The reserved values come from the compiled named table, the same source colors_gen uses when
  // it runs without RGB_TXT.
  for (const auto& e : pkg_colors::p_named().colors) named.push_back(e.hex);
  const auto files = color_gen::syntheticFiles(named);
  ASSERT_EQ(files.size(), 5u);
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole source files; the
    // trace above names the table.
    EXPECT_TRUE(f.content == committed(f.name)) << "regenerate with colors_gen";
  }
}

TEST(ColorsGen, NamedTableMatchesX11Database) {
  std::ifstream rgb("/usr/share/X11/rgb.txt");
  if (!rgb) GTEST_SKIP() << "x11-common is not installed";
  const auto file = color_gen::namedFile(color_gen::namedRows(rgb));
  EXPECT_EQ(file.name, "p_named.cpp");
  EXPECT_TRUE(file.content == committed(file.name)) << "regenerate with colors_gen";
}

TEST(ColorsGen, NamedTableRejectsMissingNameAndSharedValue) {
  // A database with AliceBlue alone lacks the other listed names. This check needs no installed
  // file, so it runs before the possible skip.
  std::istringstream missing("240 248 255\t\tAliceBlue\n");
  EXPECT_THROW(color_gen::namedRows(missing), std::runtime_error);

  std::ifstream rgb("/usr/share/X11/rgb.txt");
  if (!rgb) GTEST_SKIP() << "x11-common is not installed";
  std::string line, text;
  // Only the azure1 row is replaced, so every name is still present and the shared value is what
  // must cause the throw.
  while (std::getline(rgb, line))
    text += (line.ends_with("\tazure1") ? std::string("240 248 255\t\tazure1") : line) + "\n";
  std::istringstream shared(text);  // azure1 now has the value of AliceBlue
  EXPECT_THROW(color_gen::namedRows(shared), std::runtime_error);
}

TEST(ColorsGen, SyntheticValuesAvoidReservedValues) {
  // A reserved value equal to a pinned one cannot be honoured.
  EXPECT_THROW(color_gen::syntheticFiles({"F8F7F2"}), std::runtime_error);
}

}  // namespace
