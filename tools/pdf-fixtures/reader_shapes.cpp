/*
 * Builds two PDFs in memory and returns their bytes. The page tree's one kid is object 3, so each
 * function must put its page there. A scale below 1 counts as 1 before it divides the counts.
 */
#include "reader_shapes.h"

#include <algorithm>

#include "pdf_fixture_builder.h"

namespace pdf_fixtures {

namespace {

const char* const kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const char* const kPages = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
const char* const kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>";

}  // namespace

std::string manyKeyDocument(int scale) {
  scale = std::max(scale, 1);
  PdfFixtureBuilder b;
  b.object(1, kCatalog);
  b.object(2, kPages);
  const int keys = 1'000'000 / scale;
  std::string dict = "<< ";
  for (int i = 0; i < keys; ++i) dict += "/K" + std::to_string(i) + " 0 ";
  dict += ">>";
  // Objects inside an object stream can be found only through a cross-reference stream, not a
  // classic table.
  b.objectStream(
      5, {{3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /PieceInfo << /X << /Private " +
                  dict + " >> >> >>"}});
  b.xrefStream(6, "/Size 7 /Root 1 0 R", false);
  return b.bytes();
}

std::string incrementalXrefDocument(int scale) {
  scale = std::max(scale, 1);
  PdfFixtureBuilder b;
  b.object(1, kCatalog);
  b.object(2, kPages);
  b.object(3, kPage);
  const int sections = 100'000 / scale;
  // This is the first section, so the loop adds sections - 1. Scale 50,000 gives two: object 4,
  // then object 5 with /Size 6.
  std::int64_t previous = b.xrefStream(4, "/Size 5 /Root 1 0 R", false);
  for (int i = 1; i < sections; ++i) {
    const int num = 4 + i;
    previous = b.xrefStream(
        num, "/Size " + std::to_string(num + 1) + " /Root 1 0 R /Prev " + std::to_string(previous),
        false, {num});
  }
  return b.bytes();
}

}  // namespace pdf_fixtures
