#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace rur_eridu::test_files {

// A folder of this test process alone, made at first use under the test
// temporary folder and removed when the process ends: test trees that run
// side by side never share a file.
inline const std::filesystem::path& processFolder() {
  struct Folder {
    Folder() {
      std::string pattern =
          (std::filesystem::path(::testing::TempDir()) / "reader-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
      }
      path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace rur_eridu::test_files
