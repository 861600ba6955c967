/*
 * Tests the path helpers of FileExtension, nearly all of them on text alone: names, extensions,
 * parents, joins and resolved paths. Only the deletion test touches files, in a folder it makes
 * for itself, and the last resolved path depends on the current directory. The tables pin edge
 * cases such as hidden files, trailing separators and names without a folder.
 */
#include "pkg_core/file_extension.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace pkg_core {
namespace {

using namespace FileExtension;

TEST(FileExtensionTest, NamesAndSeparators) {
  EXPECT_EQ(pathSeparator(), "/");
  // A path with backslashes is split at them, although the platform's own separator is "/".
  EXPECT_EQ(getPathSeparator("C:\\dir\\a.pdf"), "\\");
  EXPECT_EQ(getName("C:\\dir\\a.pdf"), "a.pdf");
  EXPECT_EQ(getPathSeparator("/x/a.pdf"), "/");
  struct Case {
    const char* path;
    const char* name;
    const char* stem;
    const char* extension;
  };
  // The extension starts after the last dot, so ".hidden" has an empty stem and the extension
  // "hidden". A trailing separator leaves an empty name.
  const Case cases[] = {
      {"/x/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz"},
      {"/x/README", "README", "README", ""},
      {"/x/.hidden", ".hidden", "", "hidden"},
      {"a.pdf", "a.pdf", "a", "pdf"},
      {"/x/dir/", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getName(c.path), c.name) << c.path;
    EXPECT_EQ(getName(c.path, false), c.stem) << c.path;
    EXPECT_EQ(getExtension(c.path), c.extension) << c.path;
  }
}

TEST(FileExtensionTest, LastSegmentAndWithoutExtensionWorkOnTheTextAlone) {
  struct Case {
    const char* path;
    const char* segment;
    const char* stem;
  };
  const Case cases[] = {
      {"/x/archive.tar.gz", "archive.tar.gz", "archive.tar"},
      {"C:\\dir\\a.pdf", "a.pdf", "a"},
      {"C:\\dir\\sub/a.pdf", "sub/a.pdf", "sub/a"},  // with a backslash, "/" is none
      {"a.pdf", "a.pdf", "a"},
      {"/x/README", "README", "README"},
      {"/x/.hidden", ".hidden", ""},
      {"/x/dir/", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lastSegment(c.path), c.segment) << c.path;
    // The extension is cut from the segment, not from the whole path; a segment without a dot
    // stays as it is.
    EXPECT_EQ(withoutExtension(lastSegment(c.path)), c.stem) << c.path;
  }
}

TEST(FileExtensionTest, ChangeExtensionKeepsTheFolder) {
  struct Case {
    const char* path;
    const char* extension;
    const char* expected;
  };
  // The new extension may come with or without its dot, and only the last old one is replaced. A
  // bare name gains "./", and doubled separators in the folder collapse.
  const Case cases[] = {
      {"/out/report", "log", "/out/report.log"}, {"/out/report", ".log", "/out/report.log"},
      {"/out/a.b.pdf", "png", "/out/a.b.png"},   {"/out/.hidden", "txt", "/out/.txt"},
      {"/report.gui", "log", "/report.log"},     {"report.gui", "log", "./report.log"},
      {"/a//b/c.pdf", "gui", "/a/b/c.gui"},
  };
  for (const auto& c : cases) EXPECT_EQ(changeExtension(c.path, c.extension), c.expected) << c.path;
}

TEST(FileExtensionTest, WithParentCollapsesDoubledSeparatorsPairwise) {
  EXPECT_EQ(withParent("x.pdf", "/tmp/"), "/tmp/x.pdf");
  EXPECT_EQ(withParent("x.pdf", "/tmp"), "/tmp/x.pdf");
  EXPECT_EQ(withParent("/x.pdf", "/tmp/"), "/tmp//x.pdf");  // three in a row become two
  // A joined path can serve as the parent of the next join.
  EXPECT_EQ(withParent("a_0.png", withParent("ardentis", "/tmp")), "/tmp/ardentis/a_0.png");
}

TEST(FileExtensionTest, ParentOf) {
  EXPECT_EQ(parentOf("/out/report"), "/out");
  EXPECT_EQ(parentOf("/report"), "/");
  EXPECT_EQ(parentOf("report"), ".");
  // A separator at the end does not count as an empty last part: the parent of "/a/b/" is "/a".
  EXPECT_EQ(parentOf("/a/b/"), "/a");
  EXPECT_EQ(parentOf("a//b"), "a");
}

TEST(FileExtensionTest, ResolvedPath) {
  // A ".." with nothing left to remove stays, so "/a/../../b" gives "/../b". The part ",," comes
  // out as ".." and is not resolved any further.
  const std::pair<const char*, const char*> cases[] = {
      {"/a/./b//c/", "/a/b/c"}, {"/a/b/../c", "/a/c"},  {"/a/../../b", "/../b"}, {"/", "/"},
      {"/a/,,/b", "/a/../b"},   {"/a/b/c/../..", "/a"}, {"/..", "/.."},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(resolvedPath(path), expected) << path;
    EXPECT_EQ(DirectoryExtension::resolvedPath(path), expected) << path;
  }
  const std::string cwd = std::filesystem::current_path().string();
  // A relative path is put under the current directory. If that is "/", it is emptied first, or
  // the expected text would start with two slashes.
  EXPECT_EQ(resolvedPath("x/./y"), (cwd == "/" ? "" : cwd) + "/x/y");
}

TEST(FileExtensionTest, DeleteSyncIfExists) {
  // A folder of this test alone: test trees may run side by side.
  std::string pattern = (std::filesystem::temp_directory_path() / "core-delete-XXXXXX").string();
  // mkdtemp writes the real name over the X characters, so it needs a writable buffer, and pattern
  // may be used as a path only afterwards.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const auto file = dir / "a.log";
  // The unnamed stream closes at the end of the statement, so the file is complete before it is
  // deleted.
  std::ofstream(file) << "x";
  EXPECT_TRUE(deleteSyncIfExists(file.string()));
  EXPECT_FALSE(std::filesystem::exists(file));
  // Deleting a file that is already gone reports false and does not throw.
  EXPECT_FALSE(deleteSyncIfExists(file.string()));
  EXPECT_FALSE(deleteSyncIfExists(dir.string()));  // a folder is not a file
  EXPECT_TRUE(std::filesystem::exists(dir));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pkg_core
