#pragma once

// Named fixture files for the reader. Each returns the whole file's bytes.

#include <string>
#include <vector>

namespace pdf_fixtures {

// LZW as PDF writes it (early change 1), for the decoder's fixtures.
std::string lzwEncode(const std::string& data);
std::string ascii85Encode(const std::string& data);
std::string asciiHexEncode(const std::string& data);

// Catalog 1, page tree 2, one page per entry (objects 3...) with the given
// entries besides /Type /Parent, and shared content. Classic xref.
std::string pagesDocument(const std::vector<std::string>& pageEntries,
                          const std::string& pagesEntries = "");
// A document of n pages of alternating sizes (benchmarks).
std::string largeDocument(int pages);

// Many pages for the page table's memory: a page tree of nodes of
// `kidsPerNode` kids (0: one flat /Kids), pages of alternating sizes.
enum class PageTableShape {
  sharedContent,  // pages in object streams sharing one content stream, cross-reference stream
  ownContent,     // each page and its own content stream as plain objects, classic xref
};
std::string pageTableDocument(int pages, PageTableShape shape, int kidsPerNode = 100);

struct NamedFixture {
  std::string name;
  std::string bytes;
};
// Every named fixture (seeds and the generator's output).
std::vector<NamedFixture> allFixtures();
// One by name; throws std::out_of_range when unknown.
std::string fixture(const std::string& name);

}  // namespace pdf_fixtures
