/*
 * Checks the stream decoders by feeding them encoder output from pdf_fixtures, the project's own
 * run-length encoder, and bytes written by hand. A decoder call takes a view of the input and an
 * output cap, and returns the decoded data with a problem text that is empty on success. Damaged
 * or oversized input is expected to keep the part already decoded and to describe the problem, not
 * to throw. Some tests also pass DecodeHooks, whose callbacks count the memory taken and given
 * back and the chances to stop. The predictor step gets separate cases, and a last test covers
 * naming image types from their leading bytes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "image_dump.h"
#include "pdf_fixture_builder.h"
#include "pdf_fixtures.h"
#include "rur_eridu/pdf_filters.h"
#include "rur_eridu/run_length_codec.h"

namespace rur_eridu {
namespace {

// The view doesn't own its bytes. Passing a temporary string works inside a decoder call because
// the temporary lives to the end of the full expression; storing the view would leave it dangling.
std::span<const std::uint8_t> span(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
std::string text(const ByteList& b) { return std::string(b.begin(), b.end()); }

const std::string kText = "The quick brown fox jumps over the lazy dog; the quick brown fox again.";

TEST(Filters, DecodeWhatEncodersWrote) {
  EXPECT_EQ(text(lzwDecode(span(pdf_fixtures::lzwEncode(kText)), true, 1 << 20).data), kText);
  std::string longText;
  // Yields 0, 919, 838, 757 and so on, varied enough to keep adding codes to the LZW table.
  for (int i = 0; i < 2000; ++i) longText += std::to_string(i * 7919 % 1000) + " ";
  const FilterOutcome lzw = lzwDecode(span(pdf_fixtures::lzwEncode(longText)), true, 1 << 20);
  EXPECT_EQ(text(lzw.data), longText);  // past the 9-, 10- and 11-bit code widths
  EXPECT_TRUE(lzw.problem.empty()) << lzw.problem;
  // A few MB: the output grows past its first blocks and into large ones.
  std::string numbers;
  // The modulo keeps the product within int: at most 65535 * 7919 = 518,971,665.
  for (int i = 0; numbers.size() < (5u << 20); ++i)
    numbers += std::to_string(i % 65536 * 7919) + " ";
  const std::string& manyMb = numbers;
  const auto runLength = [](const std::string& plain) {
    const std::vector<std::uint8_t> out = RunLengthEncoder().convert(
        {reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()});
    return std::string(out.begin(), out.end());
  };
  struct Case {
    const char* filter;
    std::function<std::string(const std::string&)> encode;
    // The common signature lets one loop drive all five filters. lzwDecode has an extra flag,
    // which its row fixes at true through a lambda.
    std::function<FilterOutcome(std::span<const std::uint8_t>, std::size_t, const DecodeHooks&)>
        decode;
  } cases[] = {
      {"FlateDecode", pdf_fixtures::deflate, flateDecode},
      {"LZWDecode", pdf_fixtures::lzwEncode,
       [](std::span<const std::uint8_t> in, std::size_t cap, const DecodeHooks& hooks) {
         return lzwDecode(in, true, cap, hooks);
       }},
      {"ASCIIHexDecode", pdf_fixtures::asciiHexEncode, asciiHexDecode},
      {"ASCII85Decode", pdf_fixtures::ascii85Encode, ascii85Decode},
      {"RunLengthDecode", runLength, runLengthDecode},
  };
  for (const auto& c : cases) {
    for (const std::string* plain : {&kText, &manyMb}) {
      // What the output holds is charged before it is taken: all that was
      // taken and not given back is what the output holds, never more.
      std::size_t held = 0, peak = 0, stops = 0;
      DecodeHooks hooks;
      // The peak is recorded right after each charge, so it includes moments when an old and a new
      // block are held together.
      hooks.take = [&](std::size_t bytes) { peak = std::max(peak, held += bytes); };
      hooks.give = [&](std::size_t bytes) { held -= bytes; };
      hooks.checkStop = [&] { ++stops; };
      // The 8 MiB cap lies above the longer text of just over 5 MiB, so no row is cut here.
      const FilterOutcome r = c.decode(span(c.encode(*plain)), 8u << 20, hooks);
      const std::string what = std::string(c.filter) + ", " + std::to_string(plain->size());
      // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of several
      // megabytes.
      EXPECT_TRUE(text(r.data) == *plain) << what;
      EXPECT_TRUE(r.problem.empty()) << what << ": " << r.problem;
      EXPECT_EQ(held, r.data.size()) << what;
      // Three times the output leaves room for holding old and new blocks during growth; the fixed
      // 64 KiB covers block sizes that dwarf the 71-byte text.
      EXPECT_LE(peak, 3 * plain->size() + 65536) << what;
      // Every few MB of output, the caller may stop the stage.
      EXPECT_GE(stops, plain->size() >> 22) << what;
    }
  }
}

TEST(Filters, Ascii85EdgeCases) {
  struct Case {
    std::string in;
    std::string out;
    bool problem;
  } cases[] = {
      {"z~>", std::string(4, '\0'), false},
      {"87cURD]i,\"Ebo80~>", "Hello World", false},  // partial group padded with 'u'
      {"87c z~>", "", true},                         // z inside a group
      {"87\x7f", "", true},
      {"8 7\ncU RD~>", "Hell", false},
  };
  for (const auto& c : cases) {
    const FilterOutcome r = ascii85Decode(span(c.in), 1 << 20);
    // Only the expected prefix is compared. Rows with an empty expectation therefore test just the
    // problem flag, and whatever the lone trailing D in the last row decodes to doesn't matter.
    EXPECT_EQ(text(r.data).substr(0, c.out.size()), c.out) << c.in;
    EXPECT_EQ(!r.problem.empty(), c.problem) << c.in;
  }
  // The message gives the byte in decimal: 0x7F is 127.
  EXPECT_EQ(ascii85Decode(span("87\x7f"), 1 << 20).problem,
            "Illegal character `127` in ASCII85DecodeFile");
}

TEST(Filters, AsciiHexOddDigitAndWhitespace) {
  // 41 is A, and 4 and 2 join across the newline to make 42, B. The single 4 before the end mark
  // is padded with 0 to 40, which is @.
  EXPECT_EQ(text(asciiHexDecode(span("41 4\n2 4>ignored"), 1 << 20).data), "AB@");
}

TEST(Filters, FlateKeepsWhatWasInflatedWhenDataIsCut) {
  std::string big(100000, 'x');
  // Scattered letters keep the data from being one long run, so half of the compressed bytes still
  // carries a useful part of the text.
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  const std::string z = pdf_fixtures::deflate(big);
  const FilterOutcome cut = flateDecode(span(z.substr(0, z.size() / 2)), 1 << 20);
  EXPECT_FALSE(cut.problem.empty());
  EXPECT_GT(cut.data.size(), 0u);
  // How much survives the cut depends on the compressed layout, so the test asks only for a
  // non-empty, correct prefix.
  EXPECT_EQ(text(cut.data), big.substr(0, cut.data.size()));
}

TEST(Filters, InflationIsCapped) {
  // A mebibyte of zeros deflates to roughly a kilobyte, so the input's size gives no warning of
  // the output's.
  const std::string bomb = pdf_fixtures::deflate(std::string(1 << 20, '\0'));
  const FilterOutcome r = flateDecode(span(bomb), 4096);
  EXPECT_EQ(r.data.size(), 4096u);
  EXPECT_NE(r.problem.find("limit"), std::string::npos);
}

TEST(Filters, EveryDecoderStopsAtItsCapAndSaysSo) {
  // Each row decodes to 4,096 bytes or more; the cap of 1,001 falls inside a
  // group or run, so a decoder that rounds up to its unit shows.
  const std::string plain(4096, 'q');
  // In ASCII85 a z stands for four zero bytes, so 1,024 of them decode to 4,096.
  const std::string zs(1024, 'z');
  std::string runs;
  // 0x81 is 129, and a run-length byte above 128 repeats the next byte 257 - 129 = 128 times. The
  // hex escape ends before q because q is no hex digit.
  for (int i = 0; i < 32; ++i) runs += "\x81q";  // 32 runs of 128
  struct Case {
    const char* filter;
    std::function<FilterOutcome(std::size_t)> decode;
    char fill;
  } cases[] = {
      {"FlateDecode",
       [&](std::size_t cap) { return flateDecode(span(pdf_fixtures::deflate(plain)), cap); }, 'q'},
      {"LZWDecode",
       [&](std::size_t cap) { return lzwDecode(span(pdf_fixtures::lzwEncode(plain)), true, cap); },
       'q'},
      {"ASCIIHexDecode",
       [&](std::size_t cap) {
         return asciiHexDecode(span(pdf_fixtures::asciiHexEncode(plain)), cap);
       },
       'q'},
      {"ASCII85Decode",
       [&](std::size_t cap) {
         return ascii85Decode(span(pdf_fixtures::ascii85Encode(plain)), cap);
       },
       'q'},
      {"ASCII85Decode", [&](std::size_t cap) { return ascii85Decode(span(zs), cap); }, '\0'},
      {"RunLengthDecode", [&](std::size_t cap) { return runLengthDecode(span(runs), cap); }, 'q'},
  };
  for (const auto& c : cases) {
    // The uncapped pass proves that the row really decodes past 1,001 bytes and that capped stays
    // false when the output fits.
    const FilterOutcome whole = c.decode(1 << 20);
    EXPECT_FALSE(whole.capped) << c.filter;
    EXPECT_GE(whole.data.size(), 1001u) << c.filter;
    // 1,001 is 250 groups of four plus 1, or 7 runs of 128 plus 105, so neither unit ends on the
    // cap.
    const FilterOutcome cut = c.decode(1001);
    EXPECT_TRUE(cut.capped) << c.filter;
    EXPECT_EQ(text(cut.data), std::string(1001, c.fill)) << c.filter;
    EXPECT_EQ(cut.problem,
              std::string(c.filter) + " output exceeds the stream limit of 1001 bytes");
  }
}

TEST(Filters, PngAndTiffPredictors) {
  const std::string rows = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c";
  const std::string up = pdf_fixtures::pngUpRows(rows, 4);
  // The parameters are predictor, colours, bits per component and columns: here 4-byte rows, each
  // preceded by a filter byte in the encoded form.
  FilterOutcome r = unpredict(ByteList(up.begin(), up.end()), {12, 1, 8, 4});
  EXPECT_EQ(text(r.data), rows);
  // Sub filter (1) with 2 bytes per pixel, then a partial row that is dropped.
  const std::string sub = std::string("\x01\x01\x02\x01\x01", 5) + "\x00\x09";
  r = unpredict(ByteList(sub.begin(), sub.end()), {11, 2, 8, 2});
  // After the filter byte, the first pixel 1 2 stands as it is. The second adds the pixel to its
  // left, component by component: 1 + 1 = 2 and 1 + 2 = 3.
  EXPECT_EQ(text(r.data), std::string("\x01\x02\x02\x03", 4));
  // TIFF rows carry no filter byte. Each sample adds the one before it: 5, 5 + 1 = 6, 6 + 1 = 7.
  const std::string tiff = std::string("\x05\x01\x01", 3);
  r = unpredict(ByteList(tiff.begin(), tiff.end()), {2, 1, 8, 3});
  EXPECT_EQ(text(r.data), std::string("\x05\x06\x07", 3));
  // Such a row is 2^33 bits, more than 32-bit arithmetic holds, so the size calculation has to
  // cope before the mismatch with four input bytes can be reported.
  r = unpredict(ByteList(4, 0), {12, 1, 8, 1 << 30});
  EXPECT_FALSE(r.problem.empty());
  r = unpredict(ByteList(4, 0), {12, 32, 16, 1 << 24});  // a row of 1 GiB over 4 bytes
  EXPECT_FALSE(r.problem.empty());
  EXPECT_TRUE(r.data.empty());
  // One row of 12 MB: the caller may stop the predictor inside it.
  const int columns = 393216;
  const std::size_t rowBytes = std::size_t{32} * columns;
  std::size_t stops = 0;
  DecodeHooks hooks;
  hooks.checkStop = [&] { ++stops; };
  // The extra byte is the row's filter type; 0 means unfiltered, so the output is the row itself.
  r = unpredict(ByteList(rowBytes + 1, 0), {12, 32, 8, columns}, hooks);
  EXPECT_TRUE(r.problem.empty()) << r.problem;
  EXPECT_EQ(r.data.size(), rowBytes);
  EXPECT_GE(stops, 2u);  // at 4 and 8 MB
}

TEST(Filters, RunLengthStopsAtTheCapWithinARun) {
  // 129 repeats 128 copies; the cap cuts inside the run and says so.
  const std::vector<std::uint8_t> in{129, 'x', 1, 'a', 'b', 128};
  FilterOutcome r = runLengthDecode(in, 200);
  // 128 copies of x, then a length byte of 1 that copies the next two bytes, a and b; 128 ends the
  // data. That makes 130, below the cap of 200.
  EXPECT_EQ(r.data.size(), 130u);
  EXPECT_TRUE(r.problem.empty());
  r = runLengthDecode(in, 100);
  EXPECT_EQ(r.data, ByteList(100, 'x'));
  EXPECT_NE(r.problem.find("RunLengthDecode"), std::string::npos);
}

TEST(Filters, RunLengthAndLzwGarbageStayBounded) {
  std::string noise;
  // A fixed formula instead of random bytes, so a failure repeats. What the noise decodes to is
  // left open; only the cap is checked.
  for (int i = 0; i < 5000; ++i) noise += static_cast<char>((i * 131 + 7) & 0xFF);
  EXPECT_LE(runLengthDecode(span(noise), 10000).data.size(), 10000u);
  EXPECT_LE(lzwDecode(span(noise), true, 10000).data.size(), 10000u);
}

}  // namespace
}  // namespace rur_eridu

namespace rur_eridu {
namespace {

TEST(ImageDump, NamesTheKindByItsBytes) {
  // The rows hold just leading bytes, not whole images, so the name must come from the signature
  // alone. WebP needs the tag at offset 8 as well, after RIFF and four size bytes. Unknown bytes
  // and an empty list both fall back to bin.
  struct Case {
    ByteList bytes;
    const char* ext;
  } cases[] = {
      {{0xFF, 0xD8, 0xFF, 0xE0}, "jpg"},
      {{0x89, 'P', 'N', 'G', 13, 10}, "png"},
      {{'I', 'I', 42, 0}, "tif"},
      {{'G', 'I', 'F', '8', '9', 'a'}, "gif"},
      {{'B', 'M', 0, 0}, "bmp"},
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, "webp"},
      {{1, 2, 3}, "bin"},
      {{}, "bin"},
  };
  for (const auto& c : cases) EXPECT_EQ(sniffImageExtension(c.bytes), c.ext);
}

}  // namespace
}  // namespace rur_eridu
