// Generators of the colour library's table data (packages/pkg_colors/src/color).
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace color_gen {

struct Row {
  std::string hex;
  std::string display;
  std::string key;
};

struct GeneratedFile {
  std::string name;  // file name inside packages/pkg_colors/src/color
  std::string content;
};

// The named table from an X11 rgb.txt: one row per listed name, in display order.
// Throws std::runtime_error when a name is missing or two rows share a value.
std::vector<Row> namedRows(std::istream& rgbTxt);

// The generated source of the named table.
GeneratedFile namedFile(const std::vector<Row>& rows);

// The five tables with synthetic values (colour guides, process colours, RAL). `reservedHex`
// holds the values of the named table, which no generated value may repeat.
// Throws std::runtime_error when an invariant of the registry would not hold.
std::vector<GeneratedFile> syntheticFiles(const std::vector<std::string>& reservedHex);

}  // namespace color_gen
