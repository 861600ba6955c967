/*
 * Builds small PDF documents, each showing a reader one feature or one kind of damage, and larger
 * ones whose page count the caller picks. Most of them go through PdfFixtureBuilder, which
 * supplies the offsets for the cross-reference data; a few write false or missing data on purpose.
 * Three text and LZW encoders supply the streams for filters that zlib does not cover. The named
 * documents are gathered by allFixtures, and fixture picks one of them by name.
 */
#include "pdf_fixtures.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include "pdf_fixture_builder.h"

namespace pdf_fixtures {

// Codes 0 to 255 stand for single bytes, 256 clears the table, 257 ends the data and new strings
// are numbered from 258. "AAA" gives 256, 65, 258, 257: the second A is not yet in the table as a
// pair, so 65 goes out and the pair becomes 258, which the last two letters then match.
std::string lzwEncode(const std::string& data) {
  // The table as (prefix code, byte) -> code: linear in the input, so the
  // benchmark's hundreds of MB encode in seconds.
  std::unordered_map<std::uint32_t, int> table;
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0, codeBits = 9, next = 258;
  auto put = [&](int code) {
    // Bits already written fall off the top of the 32-bit buffer. At most 7 are still pending when
    // a code of up to 12 bits arrives, so none that matter are lost.
    buffer = (buffer << codeBits) | static_cast<std::uint32_t>(code);
    bits += codeBits;
    while (bits >= 8) {
      out += static_cast<char>((buffer >> (bits - 8)) & 0xFF);
      bits -= 8;
    }
  };
  put(256);
  int w = -1;  // the code of the string matched so far
  for (char ch : data) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (w < 0) {
      w = c;
      continue;
    }
    // A code has at most 12 bits, so code and byte together fit in 20 bits and no two pairs share
    // a key.
    const std::uint32_t key = static_cast<std::uint32_t>(w) << 8 | c;
    if (const auto it = table.find(key); it != table.end()) {
      w = it->second;
      continue;
    }
    put(w);
    table.emplace(key, next++);
    // Early change: widen one code before the table needs it.
    if (next + 1 > (1 << codeBits) && codeBits < 12) ++codeBits;
    // The table is dropped before a code could need 13 bits. The clear code still goes out at the
    // old width, so codeBits may be reset only after put. The byte in c is not lost: it becomes w
    // and starts the first string of the new table.
    if (next >= 4094) {
      put(256);
      table.clear();
      next = 258;
      codeBits = 9;
    }
    w = c;
  }
  if (w >= 0) put(w);
  put(257);
  // The last byte is filled with zero bits on the right. Empty input still gives the clear and end
  // codes, 18 bits in 3 bytes.
  if (bits > 0) out += static_cast<char>((buffer << (8 - bits)) & 0xFF);
  return out;
}

// Four bytes, read as one big-endian number, become five base-85 digits starting at '!'. A last
// group of n bytes is padded with zeros and keeps n + 1 digits: the single byte "A" becomes "5l".
std::string ascii85Encode(const std::string& data) {
  std::string out;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    const std::size_t n = std::min<std::size_t>(4, data.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      v = (v << 8) | (k < n ? static_cast<unsigned char>(data[i + k]) : 0);
    }
    // "z" stands for four zero bytes, so a short last group of zeros must be written out as digits
    // or it would decode too long.
    if (v == 0 && n == 4) {
      out += 'z';
      continue;
    }
    char group[5];
    // The remainder yields the lowest digit first, so the group is filled from its end.
    for (int k = 4; k >= 0; --k) {
      group[k] = static_cast<char>(v % 85 + 33);
      v /= 85;
    }
    out.append(group, n + 1);
  }
  return out + "~>";
}

std::string asciiHexEncode(const std::string& data) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  // Reading the bytes as unsigned keeps c >> 4 within 0 to 15; a negative char would index before
  // the table.
  for (unsigned char c : data) {
    out += hex[c >> 4];
    out += hex[c & 15];
    if (out.size() % 60 == 0) out += '\n';
  }
  return out + ">";
}

namespace {

const char kContent[] = "0 0 m 100 100 l S";

std::string kidsOf(int first, int count) {
  std::string kids;
  for (int i = 0; i < count; ++i) kids += std::to_string(first + i) + " 0 R ";
  return kids;
}

}  // namespace

// Numbers are 1 for the catalog, 2 for the page tree node, then the pages from 3, then one content
// stream that all pages share. Two pages give pages 3 and 4, content 5 and /Size 6. pageEntries go
// into the page dictionaries as they are, so a caller can pass malformed boxes.
std::string pagesDocument(const std::vector<std::string>& pageEntries,
                          const std::string& pagesEntries) {
  PdfFixtureBuilder b;
  const int n = static_cast<int>(pageEntries.size());
  const int content = 3 + n;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [" + kidsOf(3, n) + "] /Count " + std::to_string(n) + " " +
                  pagesEntries + " >>");
  for (int i = 0; i < n; ++i) {
    b.object(3 + i, "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(content) + " 0 R " +
                        pageEntries[static_cast<std::size_t>(i)] + " >>");
  }
  b.stream(content, "", kContent);
  b.classicXref("/Size " + std::to_string(content + 1) + " /Root 1 0 R");
  return b.bytes();
}

// Pages alternate between two shapes: counting from 0, even ones are 612 by 792 and turned by 90
// degrees, odd ones are A4 with a TrimBox.
std::string largeDocument(int pages) {
  std::vector<std::string> entries;
  entries.reserve(static_cast<std::size_t>(pages));
  for (int i = 0; i < pages; ++i) {
    entries.push_back(i % 2 ? "/MediaBox [0 0 595.28 841.89] /TrimBox [10 10 585.28 831.89]"
                            : "/MediaBox [0 0 612 792] /Rotate 90");
  }
  return pagesDocument(entries);
}

// The tree is laid out in numbers first, from the pages up to the root, and written afterwards,
// since a page must name a parent that is numbered later than itself. With sharedContent the
// dictionaries go into object streams and a cross-reference stream closes the file; otherwise they
// are plain objects under a classic table.
std::string pageTableDocument(int pages, PageTableShape shape, int kidsPerNode) {
  const bool packed = shape == PageTableShape::sharedContent;
  PdfFixtureBuilder b(packed ? "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n" : "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  // Numbers: 1 catalog, 2 root node, 3 shared content, pages from 10 (with
  // their own content after each), then the inner nodes.
  const int step = packed ? 1 : 2;
  const int firstPage = 10;
  // The first number above the pages and their contents. Inner nodes, object streams and the
  // cross-reference stream all draw from this one counter, so their numbers cannot collide.
  int next = firstPage + step * pages;
  std::vector<std::pair<int, std::string>> packedObjects;
  auto put = [&](int num, const std::string& body) {
    if (!packed) {
      b.object(num, body);
      return;
    }
    packedObjects.emplace_back(num, body);
    // Object streams are closed at 200 members; what is left over is written just before the
    // cross-reference stream.
    if (packedObjects.size() == 200) {
      b.objectStream(next++, packedObjects);
      packedObjects.clear();
    }
  };
  // Written directly, because the PDF format does not allow a stream inside an object stream.
  if (packed) b.stream(3, "", kContent);
  // Each level's nodes as (number, first kid, kid count) over the level below.
  std::vector<int> level;
  for (int i = 0; i < pages; ++i) level.push_back(firstPage + step * i);
  // Pages keep the root, object 2, as parent when no inner level is needed.
  std::vector<int> parentOf(static_cast<std::size_t>(pages), 2);
  std::vector<std::pair<int, std::string>> nodes;  // written after the pages
  // Grouping by one would never make a level smaller, so a kidsPerNode of 1 or less puts all pages
  // directly under the root.
  const int fanOut = kidsPerNode > 1 ? kidsPerNode : pages;
  std::vector<int> counts(level.size(), 1);
  // Each pass groups a level into nodes of at most fanOut kids until the root can hold what
  // remains. With 250 pages and a fan-out of 100, one pass makes nodes of 100, 100 and 50 pages,
  // and the root gets those three.
  while (static_cast<int>(level.size()) > fanOut) {
    std::vector<int> upper, upperCounts;
    for (std::size_t i = 0; i < level.size(); i += static_cast<std::size_t>(fanOut)) {
      const int node = next++;
      std::string kids;
      int count = 0;
      for (std::size_t k = i; k < std::min(level.size(), i + fanOut); ++k) {
        kids += std::to_string(level[k]) + " 0 R ";
        // Adds up pages, not kids, since /Count in a page tree node is the number of leaves below
        // it.
        count += counts[k];
        // True on the lowest level alone: inner nodes are numbered above the pages, and their
        // parents are worked out below.
        if (level[k] >= firstPage && level[k] < firstPage + step * pages) {
          parentOf[static_cast<std::size_t>((level[k] - firstPage) / step)] = node;
        }
      }
      // The text starts inside the /Kids array; its opening bracket is added when the node is
      // written.
      nodes.push_back({node, kids + "] /Count " + std::to_string(count)});
      upper.push_back(node);
      upperCounts.push_back(count);
    }
    level = std::move(upper);
    counts = std::move(upperCounts);
  }
  // Parents of inner nodes: the node whose kids name them.
  std::map<int, int> nodeParent;
  for (const auto& [node, kids] : nodes) {
    // Reads the kid numbers back out of the text: each " 0 R" ends a number that starts after the
    // previous space, or at the start of the text. In "10 0 R 11 0 R " this finds 10 and then 11.
    // Pages get entries too, but only the nodes are looked up.
    for (std::size_t at = 0; (at = kids.find(" 0 R", at)) != std::string::npos; at += 4) {
      std::size_t from = kids.rfind(' ', at - 1);
      from = from == std::string::npos ? 0 : from + 1;
      nodeParent[std::stoi(kids.substr(from, at - from))] = node;
    }
  }
  for (int i = 0; i < pages; ++i) {
    const int num = firstPage + step * i;
    const std::string contents = packed ? "3 0 R" : std::to_string(num + 1) + " 0 R";
    put(num, "<< /Type /Page /Parent " + std::to_string(parentOf[static_cast<std::size_t>(i)]) +
                 " 0 R /MediaBox " +
                 (i % 2 ? "[0 0 595.28 841.89] /TrimBox [10 10 585.28 831.89]"
                        : "[0 0 612 792] /Rotate 90") +
                 " /Contents " + contents + " /Resources << >> >>");
    // The content takes the number after its page, which step = 2 has left free.
    if (!packed) b.stream(num + 1, "", kContent);
  }
  for (const auto& [node, kids] : nodes) {
    // A node that no other node names sits on the top level, so its parent is the root.
    const auto parent = nodeParent.find(node);
    put(node, "<< /Type /Pages /Parent " +
                  std::to_string(parent == nodeParent.end() ? 2 : parent->second) + " 0 R /Kids [" +
                  kids + " >>");
  }
  std::string rootKids;
  for (int kid : level) rootKids += std::to_string(kid) + " 0 R ";
  put(2, "<< /Type /Pages /Kids [" + rootKids + "] /Count " + std::to_string(pages) + " >>");
  put(1, "<< /Type /Catalog /Pages 2 0 R >>");
  if (packed) {
    // The remainder must be flushed first: the cross-reference stream lists what has been written
    // so far and takes the number that next then holds.
    if (!packedObjects.empty()) b.objectStream(next++, packedObjects);
    b.xrefStream(next, "/Size " + std::to_string(next + 1) + " /Root 1 0 R");
  } else {
    // Here next is the first unused number, which is just what /Size asks for.
    b.classicXref("/Size " + std::to_string(next) + " /Root 1 0 R");
  }
  return b.bytes();
}

namespace {

std::string classic() { return pagesDocument({"/MediaBox [0 0 595.28 841.89]"}); }

// The catalog, the tree and the page exist only as members of object stream 5, so a reader has to
// follow type 2 rows to find them. Content stream 4 stays outside.
std::string xrefStreamObjStm() {
  PdfFixtureBuilder b("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
  b.stream(4, "", kContent);
  b.objectStream(5,
                 {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                  {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                  {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 595] /Contents 4 0 R >>"}});
  b.xrefStream(6, "/Size 7 /Root 1 0 R");
  return b.bytes();
}

// The page's MediaBox changes in an appended revision.
std::string incrementalClassic() {
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  // The first section's offset becomes /Prev of the second. That second section lists object 3
  // alone, so the catalog and the page tree are reached through /Prev.
  const auto first = b.classicXref("/Size 4 /Root 1 0 R");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
  b.classicXref("/Size 4 /Root 1 0 R /Prev " + std::to_string(first));
  return b.bytes();
}

std::string incrementalXrefStream() {
  PdfFixtureBuilder b("%PDF-1.5\n");
  b.objectStream(5, {{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                     {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                     {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"}});
  // This section puts object 3 at index 2 of stream 5; the update's section puts it at index 0 of
  // stream 7.
  const auto first = b.xrefStream(6, "/Size 7 /Root 1 0 R");
  // The update places the new page after the old one's stream: the xref decides.
  b.objectStream(7, {{3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"}});
  b.xrefStream(8, "/Size 9 /Root 1 0 R /Prev " + std::to_string(first));
  return b.bytes();
}

// An update whose xref points at the OLD object: the xref wins over file order.
std::string xrefPrefersEarlier() {
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  // The offset is kept here because the next write of object 3 replaces it in the builder. The
  // section below points at this page of 100 by 100, not at the later one of 200 by 200.
  const auto old = b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  (void)old;
  PdfFixtureBuilder copy = b;
  // Write the section by hand with the first offset for object 3.
  const std::int64_t at = b.size();
  char line[64];
  std::string x = "xref\n0 4\n0000000000 65535 f \n";
  // The rows must stand in the order 1, 2, 3, since a subsection gives only its first number.
  for (std::int64_t off : {b.offsetOf(1), b.offsetOf(2), old}) {
    std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(off));
    x += line;
  }
  b.raw(x + "trailer\n<< /Size 4 /Root 1 0 R >>\n");
  b.startxref(at);
  return b.bytes();
}

// The true length is 36 bytes, so "5" cuts the data inside its string and "500" reaches past its
// end. "5 0 R" names an object that comes after the stream, and "9 0 R" names one that does not
// exist. An empty lengthText writes the true length.
std::string lengthDocument(const std::string& lengthText, bool lengthObjectAfter) {
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 4 0 R >>");
  // Data holding "endstream" inside, so a blind search would cut it short.
  const std::string data = "BT (endstream) Tj ET\n0 0 m 10 10 l S";
  b.stream(4, "", data, lengthText);
  if (lengthObjectAfter) b.object(5, std::to_string(data.size()));
  b.classicXref("/Size 6 /Root 1 0 R");
  return b.bytes();
}

std::string keywordsInStrings() {
  PdfFixtureBuilder b;
  // Sits before the first object, yet the offsets stay true because they are taken from the bytes
  // written so far.
  b.raw("% stream endobj xref trailer << in a comment\n");
  // The escaped parenthesis does not close the string and the nested pair is balanced, so the
  // string runs to the last ")" and the keywords and ">>" inside it are text.
  b.object(1,
           "<< /Type /Catalog /Pages 2 0 R /Note (a string with endobj and stream \\) and "
           "(nested xref) << >>) >>");
  // The comment ends at the newline, so /Count is still part of the dictionary.
  b.object(2, "<< /Type /Pages /Kids [3 0 R] % endobj 9 0 obj << >>\n /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 500] /Title <656E646F626A> >>");
  b.classicXref("/Size 4 /Root 1 0 R");
  return b.bytes();
}

// Whole /O and /U hashes of a password other than the empty one.
const std::string kOtherPasswordEncrypt = "<< /Filter /Standard /V 2 /R 3 /O <" +
                                          std::string(64, '1') + "> /U <" + std::string(64, '2') +
                                          "> /P -4 >>";

// The objects themselves are written in the clear; the trailer's /Encrypt entry is what declares
// the document encrypted.
std::string encryptedClassic() {
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.object(4, kOtherPasswordEncrypt);
  b.classicXref("/Size 5 /Root 1 0 R /Encrypt 4 0 R /ID [<00> <00>]");
  return b.bytes();
}

// /Encrypt stands in the cross-reference stream's dictionary, which doubles as the trailer. Unlike
// the classic variant, this one has no /ID.
std::string encryptedXrefStream() {
  PdfFixtureBuilder b("%PDF-1.5\n");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  b.object(4, kOtherPasswordEncrypt);
  b.xrefStream(5, "/Size 6 /Root 1 0 R /Encrypt 4 0 R");
  return b.bytes();
}

std::string filterStreams() {
  const std::string text = "q 1 0 0 1 0 0 cm 0 0 m 100 100 l S Q % the same text in every stream";
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [4 0 R 5 0 R 6 0 R] >>");
  b.stream(4, "/Filter /LZWDecode", lzwEncode(text));
  b.stream(5, "/Filter /ASCIIHexDecode", asciiHexEncode(text));
  // /Filter lists the decoders in the order they run, so the encoders are applied the other way
  // round: deflate first, ASCII85 last.
  b.stream(6, "/Filter [/ASCII85Decode /FlateDecode]", ascii85Encode(deflate(text)));
  b.classicXref("/Size 7 /Root 1 0 R");
  return b.bytes();
}

std::string garbageBeforeHeader() {
  // The junk is part of the builder's header, so offsets count from the first byte of the file and
  // not from "%PDF". It also holds stray closing brackets and a false start of object 1.
  PdfFixtureBuilder b("GARBAGE ) ] >> 1 0 obj\x01\x02\n%PDF-1.4\n");
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
  b.classicXref("/Size 4 /Root 1 0 R");
  return b.bytes();
}

// The pages are 3, 5 and 6. Page 3 takes its MediaBox and /Rotate 90 from node 2. Page 5 adds the
// CropBox of node 4 but sets /Rotate back to 0, and page 6 replaces the MediaBox while it inherits
// a CropBox larger than that.
std::string inherited() {
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2,
           "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 /MediaBox [0 0 612 792] /Rotate 90 "
           "/Resources << >> >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R >>");
  b.object(
      4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 /CropBox [10 10 600 780] >>");
  b.object(5, "<< /Type /Page /Parent 4 0 R /Rotate 0 >>");
  b.object(6, "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 400 400] >>");
  b.classicXref("/Size 7 /Root 1 0 R");
  return b.bytes();
}

std::string indirectBoxes() {
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids 7 0 R /Count 1 >>");
  // The TrimBox resolves to [10 10 200 300]. Its plain 10 and 200 stand right before "6 0 R", so a
  // parser that looks ahead for a reference must not take them as part of one.
  b.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox 4 0 R /TrimBox [5 0 R 10 200 6 0 R] "
           "/Rotate 8 0 R /UserUnit 9 0 R >>");
  b.object(4, "[0 0 500 700]");
  b.object(5, "10");
  b.object(6, "300");
  b.object(7, "[3 0 R]");
  b.object(8, "180");
  b.object(9, "2.5");
  b.classicXref("/Size 10 /Root 1 0 R");
  return b.bytes();
}

// Taken modulo 360, -90 and -450 both mean 270, and 360 means 0. 90.0 is a whole turn written as a
// real number, while 45 is not the multiple of 90 that /Rotate requires.
std::string rotations() {
  return pagesDocument(
      {"/MediaBox [0 0 100 200] /Rotate -90", "/MediaBox [0 0 100 200] /Rotate 360",
       "/MediaBox [0 0 100 200] /Rotate 90.0", "/MediaBox [0 0 100 200] /Rotate 45",
       "/MediaBox [0 0 100 200] /Rotate -450"});
}

std::string kidsCycle() {
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R >>");
  // Names the root as its kid, so a walk that does not remember the nodes it has entered would not
  // end. Page 3 is the only real page, though the root's /Count says 2.
  b.object(4, "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>");
  b.classicXref("/Size 5 /Root 1 0 R");
  return b.bytes();
}

// The first three pages have sound boxes in different combinations. The others have a TrimBox
// without area, one with three numbers, and a CropBox with a number beyond the range of a double.
std::string boxCombinations() {
  return pagesDocument({"/MediaBox [0 0 612 792] /TrimBox [10 10 602 782] /BleedBox [5 5 607 787]",
                        "/MediaBox [0 0 612 792] /TrimBox [10 10 602 782]",
                        "/MediaBox [0 0 612 792] /BleedBox [5 5 607 787]",
                        "/MediaBox [0 0 612 792] /TrimBox [0 0 0 0]",
                        "/MediaBox [0 0 612 792] /TrimBox [1 2 3]",
                        "/MediaBox [0 0 612 792] /CropBox [0 0 1e999 5]"});
}

std::string noPages() {
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  b.classicXref("/Size 3 /Root 1 0 R");
  return b.bytes();
}

std::string noXref() {
  // No cross-reference data at all; object 3 appears twice, the later wins.
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 111 111] >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 222 222] >>");
  // No section writer has run, so there is no trailer to name the catalog; a reader has to find it
  // by scanning the objects.
  return b.bytes();
}

}  // namespace

// The names must be unique: they serve as file names for the command-line tool and as keys for
// fixture().
std::vector<NamedFixture> allFixtures() {
  return {
      {"classic", classic()},
      {"xref-stream-objstm", xrefStreamObjStm()},
      {"incremental-classic", incrementalClassic()},
      {"incremental-xref-stream", incrementalXrefStream()},
      {"xref-prefers-earlier", xrefPrefersEarlier()},
      {"length-exact", lengthDocument("", false)},
      {"length-too-short", lengthDocument("5", false)},
      {"length-too-long", lengthDocument("500", false)},
      {"length-negative", lengthDocument("-7", false)},
      {"length-forward-indirect", lengthDocument("5 0 R", true)},
      {"length-missing-object", lengthDocument("9 0 R", false)},
      {"keywords-in-strings", keywordsInStrings()},
      {"encrypted-classic", encryptedClassic()},
      {"encrypted-xref-stream", encryptedXrefStream()},
      {"filter-streams", filterStreams()},
      {"garbage-before-header", garbageBeforeHeader()},
      {"inherited", inherited()},
      {"indirect-boxes", indirectBoxes()},
      {"rotations", rotations()},
      {"kids-cycle", kidsCycle()},
      {"box-combinations", boxCombinations()},
      {"no-pages", noPages()},
      {"no-xref", noXref()},
  };
}

// Builds every fixture on each call. Moving the bytes out is fine, since the list is a temporary
// that lives as long as the loop. An unknown name throws.
std::string fixture(const std::string& name) {
  for (auto& f : allFixtures()) {
    if (f.name == name) return std::move(f.bytes);
  }
  throw std::out_of_range("no fixture named " + name);
}

}  // namespace pdf_fixtures
