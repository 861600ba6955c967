// colors_gen: writes the colour library's table data.
//   colors_gen OUT_DIR [RGB_TXT]
// With RGB_TXT (Debian: /usr/share/X11/rgb.txt from x11-common) the named table is generated
// too; without it the committed named table is kept and only its values are reserved.
#include <fstream>
#include <iostream>

#include "color_gen.h"
#include "pkg_colors/color_table.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: colors_gen OUT_DIR [RGB_TXT]\n";
    return 2;
  }
  const std::string outDir = argv[1];
  try {
    std::vector<color_gen::GeneratedFile> files;
    std::vector<std::string> named;
    if (argc == 3) {
      std::ifstream rgb(argv[2]);
      if (!rgb) throw std::runtime_error(std::string("cannot read ") + argv[2]);
      const auto rows = color_gen::namedRows(rgb);
      for (const auto& r : rows) named.push_back(r.hex);
      files.push_back(color_gen::namedFile(rows));
    } else {
      for (const auto& entry : pkg_colors::p_named().colors) named.push_back(entry.hex);
    }
    for (auto& f : color_gen::syntheticFiles(named)) files.push_back(std::move(f));
    for (const auto& f : files) {
      std::ofstream out(outDir + "/" + f.name, std::ios::binary);
      out << f.content;
      if (!out) throw std::runtime_error("cannot write " + outDir + "/" + f.name);
    }
  } catch (const std::exception& e) {
    std::cerr << "colors_gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
