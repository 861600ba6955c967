#include "hostile_tables.h"

#include <algorithm>
#include <cstdint>

#include "pdf_fixture_builder.h"

namespace pdf_fixtures {

namespace {

using enum HostileTable;

const char* const kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>";

// ASCII85 of the text, padded with blanks to whole groups.
std::string ascii85(std::string text) {
  text.resize((text.size() + 3) / 4 * 4, ' ');
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<std::uint8_t>(text[i + k]);
    char group[5];
    for (int k = 4; k >= 0; --k) {
      group[k] = static_cast<char>('!' + v % 85);
      v /= 85;
    }
    out.append(group, 5);
  }
  return out;
}

// An object stream's decoded text: the header of (number, offset) pairs,
// then the bodies.
std::string objectStreamText(const std::vector<std::pair<int, std::string>>& objects,
                             std::size_t& first) {
  std::string header, bodies;
  for (const auto& [num, body] : objects) {
    header += std::to_string(num) + " " + std::to_string(bodies.size()) + " ";
    bodies += body + "\n";
  }
  first = header.size();
  return header + bodies;
}

void objectStream(PdfFixtureBuilder& b, int num, const std::string& text, std::size_t first,
                  int count, const std::string& filters) {
  b.stream(num,
           "/Type /ObjStm /N " + std::to_string(count) + " /First " + std::to_string(first) +
               " /Filter [" + filters + "]",
           filters == "/FlateDecode /FlateDecode" ? deflate(deflate(text)) : text);
}

void xrefStreamBeside(PdfFixtureBuilder& b, HostileTable which, int scale) {
  const int rows = 40'000'000 / scale;
  const std::string size = which == xrefZerosSized ? std::to_string(rows) : "5";
  const char fill = which == xrefOnes ? '\1' : '\0';
  b.stream(4,
           "/Type /XRef /W [1 0 0] /Index [0 " + std::to_string(rows) + "] /Size " + size +
               " /Filter [/FlateDecode /FlateDecode]",
           deflate(deflate(std::string(static_cast<std::size_t>(rows), fill))));
}

}  // namespace

std::string hostileTableDocument(HostileTable which, int scale) {
  scale = std::max(scale, 1);
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::size_t first = 0;
  switch (which) {
    case xrefZeros:
    case xrefZerosSized:
    case xrefOnes:
      b.object(3, kPage);
      xrefStreamBeside(b, which, scale);
      break;
    case privateArray: {
      std::string numbers;
      numbers.reserve(40'000'000 / static_cast<std::size_t>(scale) + 64);
      for (int i = 0; i < 20'000'000 / scale; ++i) numbers += "0 ";
      const std::string page =
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /PieceInfo << /X << /Private [" +
          numbers + "] >> >> >>";
      const std::string text = objectStreamText({{3, page}}, first);
      objectStream(b, 5, text, first, 1, "/FlateDecode /FlateDecode");
      break;
    }
    case blankStreams: {
      const std::string blanks(256'000'000 / static_cast<std::size_t>(scale), ' ');
      for (int i = 0; i < 3; ++i) {
        const std::string body = i == 0 ? std::string(kPage) : "<< /Unused true >>";
        const std::string text = objectStreamText({{i == 0 ? 3 : 7 + i, body}}, first);
        objectStream(b, 5 + i, text + blanks, first, 1, "/FlateDecode /FlateDecode");
      }
      break;
    }
    case crowdedStreams: {
      b.object(3, kPage);
      const int perStream = 1'000'000 / scale;
      for (int s = 0; s < 10; ++s) {
        std::vector<std::pair<int, std::string>> objects;
        objects.reserve(static_cast<std::size_t>(perStream));
        for (int i = 0; i < perStream; ++i) objects.emplace_back(100 + s * perStream + i, "0");
        const std::string text = objectStreamText(objects, first);
        objectStream(b, 5 + s, text, first, perStream, "/FlateDecode /FlateDecode");
      }
      break;
    }
    case ascii85Zeros: {
      const std::string text = objectStreamText({{3, kPage}}, first);
      const std::string zeros(200'000'000 / static_cast<std::size_t>(scale), 'z');
      b.stream(5,
               "/Type /ObjStm /N 1 /First " + std::to_string(first) +
                   " /Filter [/FlateDecode /FlateDecode /ASCII85Decode]",
               deflate(deflate(ascii85(text) + zeros + "~>")));
      break;
    }
  }
  b.classicXref("/Size 20 /Root 1 0 R");
  return b.bytes();
}

std::vector<HostileTable> allHostileTables() {
  std::vector<HostileTable> out;
  for (int i = 0; i <= static_cast<int>(ascii85Zeros); ++i) {
    out.push_back(static_cast<HostileTable>(i));
  }
  return out;
}

const char* hostileTableName(HostileTable which) {
  static const char* const names[] = {"xrefZeros",    "xrefZerosSized", "xrefOnes",
                                      "privateArray", "blankStreams",   "crowdedStreams",
                                      "ascii85Zeros"};
  return names[static_cast<int>(which)];
}

}  // namespace pdf_fixtures
