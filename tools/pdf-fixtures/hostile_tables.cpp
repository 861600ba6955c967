/*
 * Builds one-page PDF files whose object streams, cross-reference streams or page content decode
 * to far more data than the file holds. hostileTableDocument has one case for each shape, while
 * decoderMatrixDocument crosses the kind of last filter with the kind of stream that holds the
 * data. Both write the catalog and page tree as objects 1 and 2, supply the page as object 3,
 * either plainly or inside an object stream, and close with a classic cross-reference table. The
 * helpers above them lay out object streams and encode data, and the lists and names at the end
 * serve callers that run through the combinations.
 */
#include "hostile_tables.h"

#include <algorithm>
#include <cstdint>

#include "pdf_fixture_builder.h"
#include "pdf_fixtures.h"

namespace pdf_fixtures {

namespace {

using enum HostileTable;

// Object 3 in most shapes. Where it is packed into an object stream, a reader has to decode that
// stream to reach the page.
const char* const kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>";

// ASCII85 of the text, padded with blanks to whole groups.
std::string ascii85(std::string text) {
  // Rounds the length up to a multiple of four, so "A" becomes "A" and three blanks. Whole groups
  // also let the caller append further groups directly; the end mark is the caller's to add.
  text.resize((text.size() + 3) / 4 * 4, ' ');
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<std::uint8_t>(text[i + k]);
    char group[5];
    // The remainders come out lowest digit first, so the group is filled from its end. Four
    // blanks, 0x20202020, give the digits 10, 27, 53, 67 and 43, written as "+<VdL".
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
  // Offsets count from the start of the bodies, not of the text. The objects (3, "ab") and (9,
  // "c") give the header "3 0 9 3 " and the bodies "ab" and "c" with a newline after each; `first`
  // comes back as 8, the value needed for /First.
  std::string header, bodies;
  for (const auto& [num, body] : objects) {
    header += std::to_string(num) + " " + std::to_string(bodies.size()) + " ";
    bodies += body + "\n";
  }
  first = header.size();
  return header + bodies;
}

// The text is deflated twice only if `filters` is exactly that pair of names; with any other value
// it is stored as passed, so the caller must have encoded it to match.
void objectStream(PdfFixtureBuilder& b, int num, const std::string& text, std::size_t first,
                  int count, const std::string& filters) {
  b.stream(num,
           "/Type /ObjStm /N " + std::to_string(count) + " /First " + std::to_string(first) +
               " /Filter [" + filters + "]",
           filters == "/FlateDecode /FlateDecode" ? deflate(deflate(text)) : text);
}

void xrefStreamBeside(PdfFixtureBuilder& b, HostileTable which, int scale) {
  // /W [1 0 0] makes a row a single byte, its type, so 40,000,000 rows are 40 MB once decoded.
  // Type 0 marks a free entry and type 1 one in use.
  const int rows = 40'000'000 / scale;
  // With /Size 5 the /Index claims far more rows than the size admits; xrefZerosSized makes the
  // two agree, so a check of one against the other does not end the reading there.
  const std::string size = which == xrefZerosSized ? std::to_string(rows) : "5";
  const char fill = which == xrefOnes ? '\1' : '\0';
  b.stream(4,
           "/Type /XRef /W [1 0 0] /Index [0 " + std::to_string(rows) + "] /Size " + size +
               " /Filter [/FlateDecode /FlateDecode]",
           deflate(deflate(std::string(static_cast<std::size_t>(rows), fill))));
}

// RunLength of `prefix` as literals, then `count` copies of `fill` as runs
// of 128 (the plain text is never built: it may be a GB).
std::string runLengthOf(const std::string& prefix, char fill, std::size_t count) {
  std::string out;
  // A run costs two bytes for 128, hence count / 64: a run of 1,000,000,000 takes about 15.6 MB
  // here.
  out.reserve(prefix.size() + prefix.size() / 128 + count / 64 + 8);
  for (std::size_t i = 0; i < prefix.size(); i += 128) {
    const std::size_t n = std::min<std::size_t>(128, prefix.size() - i);
    // A length byte of 0 to 127 announces one more literal than its value, so 128 bytes are the
    // most a group can take.
    out += static_cast<char>(n - 1);
    out.append(prefix, i, n);
  }
  for (std::size_t left = count; left > 0;) {
    const std::size_t n = std::min<std::size_t>(128, left);
    // A run of n is written as 257 - n, which for n = 1 would be 256 and not fit a byte, so a
    // single leftover goes out as a literal of length one. A count of 300 gives runs of 128, 128
    // and 44, with length bytes 129, 129 and 213.
    if (n == 1) {
      out += '\0';
    } else {
      out += static_cast<char>(257 - n);
    }
    out += fill;
    left -= n;
  }
  // The byte 0x80 is the end mark of the format.
  return out + '\x80';
}

// Divides by scale, so callers must first have raised it to at least 1.
std::size_t scaled(std::size_t bytes, int scale) { return bytes / static_cast<std::size_t>(scale); }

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
      // The page dictionary itself carries the array, so a reader cannot get the page without
      // passing 20,000,000 numbers, 40 MB of text at scale 1.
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
        // The first stream holds the page; the others hold objects 8 and 9, clear of the stream
        // numbers 5 to 7. The blanks come after the one object, so /N and /First describe only the
        // start of what is decoded.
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
        // Each stream gets a block of numbers of its own: at scale 1 the second starts at
        // 1,000,100. The numbers lie far beyond the /Size 20 of the trailer.
        for (int i = 0; i < perStream; ++i) objects.emplace_back(100 + s * perStream + i, "0");
        const std::string text = objectStreamText(objects, first);
        objectStream(b, 5 + s, text, first, perStream, "/FlateDecode /FlateDecode");
      }
      break;
    }
    case ascii85Zeros: {
      const std::string text = objectStreamText({{3, kPage}}, first);
      // In ASCII85 a "z" stands for four zero bytes, so 200,000,000 of them decode to 800 MB. It
      // may stand only between groups, which the padding in ascii85 ensures.
      const std::string zeros(200'000'000 / static_cast<std::size_t>(scale), 'z');
      b.stream(5,
               "/Type /ObjStm /N 1 /First " + std::to_string(first) +
                   " /Filter [/FlateDecode /FlateDecode /ASCII85Decode]",
               deflate(deflate(ascii85(text) + zeros + "~>")));
      break;
    }
    case keptArrays: {
      std::string zeros;
      // Two bytes a turn, so each array is about 255 MB of text at scale 1. All four streams
      // repeat it under different object numbers, which adds up if a reader keeps what it has
      // parsed.
      for (std::size_t i = 0, n = scaled(255'000'000, scale) / 2; i < n; ++i) zeros += "0 ";
      for (int i = 0; i < 4; ++i) {
        std::vector<std::pair<int, std::string>> objects;
        if (i == 0) objects.emplace_back(3, kPage);
        objects.emplace_back(10 + i, "[" + zeros + "]");
        const std::string text = objectStreamText(objects, first);
        objectStream(b, 5 + i, text, first, static_cast<int>(objects.size()),
                     "/FlateDecode /FlateDecode");
      }
      break;
    }
    case runLengthZeros:
      for (int i = 0; i < 3; ++i) {
        std::vector<std::pair<int, std::string>> objects;
        if (i == 0) objects.emplace_back(3, kPage);
        objects.emplace_back(10 + i, "");
        std::string text = objectStreamText(objects, first);
        // Drops the newline that objectStreamText put after the empty body, so the run starts
        // exactly at that object's offset.
        text.pop_back();  // the last object is the run of zeros
        b.stream(5 + i,
                 "/Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
                     std::to_string(first) +
                     " /Filter [/FlateDecode /FlateDecode /RunLengthDecode]",
                 deflate(deflate(runLengthOf(text, '0', scaled(1'000'000'000, scale)))));
      }
      break;
    case predictorRow: {
      const int columns = 4'194'000 / scale;
      // 32 colours of 16 bits make 64 bytes a column, so 4,194,000 columns are one row of
      // 268,416,000 bytes. A predictor that works row by row has to hold it whole.
      const std::size_t row = static_cast<std::size_t>(columns) * 32 * 2;
      std::string text = objectStreamText({{3, kPage}, {9, ""}}, first);
      text.resize(row, '0');
      // Object 9 is the filler of zeros. The NUL in front of the text is the PNG filter type of
      // the row, "none", and the two nulls in /DecodeParms leave the outer inflations without a
      // predictor.
      b.stream(5,
               "/Type /ObjStm /N 2 /First " + std::to_string(first) +
                   " /Filter [/FlateDecode /FlateDecode /FlateDecode] /DecodeParms [null null << "
                   "/Predictor 12 /Colors 32 /BitsPerComponent 16 /Columns " +
                   std::to_string(columns) + " >>]",
               deflate(deflate(deflate('\0' + text))));
      break;
    }
    case repeatedNumber: {
      b.object(3, kPage);
      std::string header;
      // Every header entry gives the same number and the same offset, so 1,000,000 entries
      // describe one small object, and nine streams repeat them all. /N below must equal the
      // number of turns here.
      for (int i = 0, n = 1'000'000 / scale; i < n; ++i) header += "5000 0 ";
      for (int s = 0; s < 9; ++s) {
        b.stream(5 + s,
                 "/Type /ObjStm /N " + std::to_string(1'000'000 / scale) + " /First " +
                     std::to_string(header.size()) + " /Filter [/FlateDecode /FlateDecode]",
                 deflate(deflate(header + "0\n")));
      }
      break;
    }
  }
  b.classicXref("/Size 20 /Root 1 0 R");
  return b.bytes();
}

// The stream is always object 5 with three filters, the one under test innermost. The size depends
// on that filter because the text forms grow: hex writes two characters a byte, so 120 MB become
// 240 MB, and ASCII85 up to five for four, so 150 MB become at most about 188 MB.
std::string decoderMatrixDocument(LastFilter last, Holder holder, int scale) {
  scale = std::max(scale, 1);
  using enum LastFilter;
  // What the last filter's input allows under the stream limit.
  const std::size_t size = scaled(last == asciiHex  ? 120'000'000
                                  : last == ascii85 ? 150'000'000
                                                    : 255'000'000,
                                  scale);
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string plain, dict;
  std::size_t first = 0;
  switch (holder) {
    case Holder::objectStream:
      plain = objectStreamText({{3, kPage}, {9, ""}}, first);
      // The zeros after the header become the body of object 9, which was left empty for them.
      plain.resize(size, '0');
      dict = "/Type /ObjStm /N 2 /First " + std::to_string(first);
      break;
    case Holder::contentStream:
      b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 5 0 R >>");
      plain.assign(size, '0');
      break;
    case Holder::xrefStream:
      b.object(3, kPage);
      plain.assign(size, '\0');
      // /Index announces a single row of one byte, while the data goes on for the full size.
      dict = "/Type /XRef /W [1 0 0] /Index [0 1] /Size 5";
      break;
  }
  std::string encoded, name = "/FlateDecode";
  switch (last) {
    case flate:
      encoded = deflate(plain);
      break;
    case lzw:
      encoded = lzwEncode(plain);
      name = "/LZWDecode";
      break;
    case runLength: {
      // Splits the data into a literal part and the run of equal bytes at its end. For the object
      // stream the first 66 bytes, header and page, are literals; for the other two holders all
      // bytes are alike, the search finds nothing and the prefix is empty. The data must not be
      // empty, as back() needs a last byte.
      const std::size_t other = plain.find_last_not_of(plain.back());
      const std::size_t prefix = other == std::string::npos ? 0 : other + 1;
      encoded = runLengthOf(plain.substr(0, prefix), plain.back(), plain.size() - prefix);
      name = "/RunLengthDecode";
      break;
    }
    case asciiHex:
      encoded = asciiHexEncode(plain);
      name = "/ASCIIHexDecode";
      break;
    case ascii85:
      encoded = ascii85Encode(plain);
      name = "/ASCII85Decode";
      break;
    case predictor:
      // One PNG row of the whole data, filter type 0.
      encoded = deflate('\0' + plain);
      // With the default of one 8-bit colour a column is one byte, so /Columns equal to the size
      // makes all the data one row.
      dict += " /DecodeParms [null null << /Predictor 12 /Columns " + std::to_string(size) + " >>]";
      break;
  }
  // Gives up the plain text, up to 255 MB, before the two deflate passes need memory of their own.
  plain.clear();
  plain.shrink_to_fit();
  b.stream(5, dict + " /Filter [/FlateDecode /FlateDecode " + name + "]",
           deflate(deflate(encoded)));
  b.classicXref("/Size 20 /Root 1 0 R");
  return b.bytes();
}

std::vector<LastFilter> allLastFilters() {
  using enum LastFilter;
  return {flate, lzw, runLength, asciiHex, ascii85, predictor};
}

std::vector<Holder> allHolders() {
  return {Holder::objectStream, Holder::contentStream, Holder::xrefStream};
}

const char* lastFilterName(LastFilter last) {
  // Indexed by the enumerator's value, as are the other name tables here, so the order must follow
  // the enum.
  static const char* const names[] = {"Flate",    "LZW",     "RunLength",
                                      "ASCIIHex", "ASCII85", "predictor"};
  return names[static_cast<int>(last)];
}

const char* holderName(Holder holder) {
  static const char* const names[] = {"objectStream", "contentStream", "xrefStream"};
  return names[static_cast<int>(holder)];
}

std::vector<HostileTable> allHostileTables() {
  std::vector<HostileTable> out;
  // Counts up to repeatedNumber, so a value declared after it would not be listed until this bound
  // is changed.
  for (int i = 0; i <= static_cast<int>(repeatedNumber); ++i) {
    out.push_back(static_cast<HostileTable>(i));
  }
  return out;
}

const char* hostileTableName(HostileTable which) {
  static const char* const names[] = {"xrefZeros",    "xrefZerosSized", "xrefOnes",
                                      "privateArray", "blankStreams",   "crowdedStreams",
                                      "ascii85Zeros", "keptArrays",     "runLengthZeros",
                                      "predictorRow", "repeatedNumber"};
  return names[static_cast<int>(which)];
}

}  // namespace pdf_fixtures
