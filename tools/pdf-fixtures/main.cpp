// pdf-fixtures DIR [PAGES]: writes every named fixture as DIR/<name>.pdf, and
// with PAGES also DIR/large-<PAGES>.pdf.
// pdf-fixtures --page-table FILE PAGES shared|own [KIDS]: one document of many
// pages for the page table's memory (pdf_fixtures::pageTableDocument).
// pdf-fixtures --reader-shape FILE repeated|keys|sections [SCALE]: the table
// shape of one number repeated, or one of the documents of reader_shapes.h.
// pdf-fixtures --hostile-tables DIR: every object-table shape of
// hostile_tables.h at full size, as DIR/<name>.pdf, the decoder matrix too.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "hostile_tables.h"
#include "pdf_fixtures.h"
#include "reader_shapes.h"

int main(int argc, char** argv) {
  if (argc >= 5 && std::string(argv[1]) == "--page-table") {
    const auto shape = std::string(argv[4]) == "own" ? pdf_fixtures::PageTableShape::ownContent
                                                     : pdf_fixtures::PageTableShape::sharedContent;
    const std::string bytes = pdf_fixtures::pageTableDocument(std::atoi(argv[3]), shape,
                                                              argc > 5 ? std::atoi(argv[5]) : 100);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
  }
  if (argc >= 4 && std::string(argv[1]) == "--reader-shape") {
    const std::string shape = argv[3];
    const int scale = argc > 4 ? std::atoi(argv[4]) : 1;
    const std::string bytes =
        shape == "repeated"
            ? pdf_fixtures::hostileTableDocument(pdf_fixtures::HostileTable::repeatedNumber, scale)
        : shape == "keys" ? pdf_fixtures::manyKeyDocument(scale)
                          : pdf_fixtures::incrementalXrefDocument(scale);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
  }
  if (argc >= 3 && std::string(argv[1]) == "--hostile-tables") {
    const std::filesystem::path dir(argv[2]);
    std::filesystem::create_directories(dir);
    auto write = [&](std::string name, const std::string& bytes) {
      for (char& c : name) c = c == ' ' ? '-' : c;
      std::ofstream out(dir / (name + ".pdf"), std::ios::binary);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      return static_cast<bool>(out);
    };
    for (const auto which : pdf_fixtures::allHostileTables()) {
      if (!write(pdf_fixtures::hostileTableName(which),
                 pdf_fixtures::hostileTableDocument(which))) {
        return 1;
      }
    }
    for (const auto holder : pdf_fixtures::allHolders()) {
      for (const auto last : pdf_fixtures::allLastFilters()) {
        const std::string name = std::string(pdf_fixtures::lastFilterName(last)) + " in " +
                                 pdf_fixtures::holderName(holder);
        if (!write(name, pdf_fixtures::decoderMatrixDocument(last, holder))) return 1;
      }
    }
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [PAGES]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir(argv[1]);
  std::filesystem::create_directories(dir);
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream out(dir / (name + ".pdf"), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
  };
  for (const auto& f : pdf_fixtures::allFixtures()) {
    if (!write(f.name, f.bytes)) return 1;
  }
  if (argc > 2) {
    const int pages = std::atoi(argv[2]);
    if (!write("large-" + std::to_string(pages), pdf_fixtures::largeDocument(pages))) return 1;
  }
  return 0;
}
