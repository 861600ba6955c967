/*
 * Checks the exact text that PDF values and objects are written as, since a changed space or digit
 * would change the files produced. Single values go through toString(), while whole objects are
 * written into a PdfStream by the written() helper and compared as text. PlainObject gives the
 * later tests a small object with a chosen compressor, so the choice of stream filter can be
 * steered without real compression. Each test builds its own values, and none depends on another
 * having run first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_support.h"
#include "tp_pdf/pdf_data_types.h"

namespace tp_pdf {
namespace {

using testing::bytes;
using testing::text;

struct NumberCase {
  double value;
  const char* written;
};

TEST(PdfNumTest, RealsAreWrittenWithAtMostFiveDecimals) {
  // Values are rounded to five decimals, then trailing zeros and a bare point are dropped:
  // 1.000004 rounds to 1.00000 and is written as "1". A result that rounds to zero has no sign,
  // and large values such as 1e15 are written in full, without an exponent.
  const NumberCase cases[] = {
      {2.0, "2"},
      {0.5, "0.5"},
      {595.275590551181, "595.27559"},
      {56.69291338582677, "56.69291"},
      {1.000004, "1"},
      {841.0, "841"},
      {0.5669291338582678, "0.56693"},
      {100.0, "100"},
      {0.0, "0"},
      {-0.0, "0"},
      {-0.000001, "0"},              // would be "-0"
      {6.123233995736766e-17, "0"},  // cos(pi/2)
      {-6.123233995736766e-17, "0"},
      {-42.5, "-42.5"},
      {0.015625, "0.01563"},  // exact tie: away from zero
      {-0.015625, "-0.01563"},
      {0.999996, "1"},
      {-9.999995, "-10"},  // just above the tie in binary
      {1e15, "1000000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PdfNum(c.value).toString(), c.written) << c.value;
  }
  EXPECT_EQ(PdfNum(3).toString(), "3");
  EXPECT_EQ(PdfNum(std::int64_t{-7}).toString(), "-7");
}

TEST(PdfNumTest, NonFiniteNumbersAreRefused) {
  for (double v : {std::nan(""), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(PdfNum{v}, PdfException);
    EXPECT_THROW(formatPdfNumber(v), PdfException);
    // One bad element is enough to refuse the whole list, even after a good one.
    EXPECT_THROW(PdfNumList({1.0, v}), PdfException);
  }
  try {
    formatPdfNumber(std::nan(""));
  } catch (const PdfException& e) {
    // rfind with a start position of 0 can only match at index 0, so this tests that the message
    // begins with the prefix.
    EXPECT_EQ(std::string(e.what()).rfind("PdfException: ", 0), 0u);
  }
}

TEST(PdfNumTest, ListsOrAndEquality) {
  EXPECT_EQ(PdfNumList({1, 0.5, -2}).toString(), "1 0.5 -2");
  EXPECT_EQ(PdfNumList({}).toString(), "");
  // The operator works on the bits of the integers: 100 | 001 = 101, which is 5.
  EXPECT_EQ((PdfNum(4) | PdfNum(1)).toString(), "5");
  EXPECT_TRUE(PdfNum(2).equals(PdfNum(2.0)));
  // Numbers that compare equal must hash alike, whether built from an int or a double, or a hashed
  // lookup would miss them.
  EXPECT_EQ(PdfNum(2).hash(), PdfNum(2.0).hash());
  EXPECT_FALSE(PdfNum(2).equals(PdfName("/2")));
}

TEST(PdfValuesTest, NamesStringsArraysAndDictionaries) {
  // Only the leading slash is kept as it is. A later slash or a space becomes # and two lower-case
  // hex digits, here #2f and #20.
  EXPECT_EQ(PdfName("/A B/C").toString(), "/A#20B#2fC");
  EXPECT_EQ(PdfName("/(x)").toString(), "/#28x#29");
  EXPECT_EQ(PdfName("/a#%<>[]{}").toString(), "/a#23#25#3c#3e#5b#5d#7b#7d");
  EXPECT_EQ(PdfName("NoSlash").toString(), "NoSlash");
  EXPECT_EQ(PdfName("/\x01\xff").toString(), "/#01#ff");
  EXPECT_EQ(PdfString(Bytes{0x00, 0xAB}, PdfStringFormat::binary).toString(), "<00ab>");
  EXPECT_EQ(PdfString(Bytes{}, PdfStringFormat::binary).toString(), "<>");
  EXPECT_EQ(PdfString(bytes("a(b)\n"), PdfStringFormat::literal).toString(), "(a\\(b\\)\\n)");
  EXPECT_EQ(PdfString(bytes("\b\t\f\r\\"), PdfStringFormat::literal).toString(),
            "(\\b\\t\\f\\r\\\\)");
  EXPECT_EQ(PdfIndirect(3, 0).toString(), "3 0 R");
  EXPECT_EQ(PdfArray().toString(), "[]");
  EXPECT_EQ(PdfDict().toString(), "<<>>");

  PdfArray mixed({std::make_shared<PdfNum>(1), std::make_shared<PdfName>("/A"),
                  std::make_shared<PdfNum>(2), std::make_shared<PdfIndirect>(3, 0)});
  // A space is written only where two tokens would otherwise run together. "/A" starts with a
  // delimiter and needs none after 1, but the 2 after "/A" does, or the name would read as "/A2".
  EXPECT_EQ(mixed.toString(), "[1/A 2 3 0 R]");
  EXPECT_EQ(
      PdfArray::fromNum(std::vector<double>{0, 0, 595.275590551181, 841.8897637795275})->toString(),
      "[0 0 595.27559 841.88976]");
  PdfArray names({std::make_shared<PdfName>("/PDF"), std::make_shared<PdfName>("/Text"),
                  std::make_shared<PdfName>("/ImageB"), std::make_shared<PdfName>("/ImageC")});
  EXPECT_EQ(names.toString(), "[/PDF/Text/ImageB/ImageC]");
  PdfArray nested({std::make_shared<PdfArray>(), std::make_shared<PdfDict>(),
                   std::make_shared<PdfString>(Bytes{1}, PdfStringFormat::binary)});
  EXPECT_EQ(nested.toString(), "[[]<<>><01>]");

  PdfDict trailer;
  trailer.set("/Size", std::make_shared<PdfNum>(5));
  trailer.set("/Root", std::make_shared<PdfIndirect>(2, 0));
  trailer.set("/Type", std::make_shared<PdfName>("/XRef"));
  EXPECT_EQ(trailer.toString(), "<</Size 5/Root 2 0 R/Type/XRef>>");
  trailer.set("/Size", std::make_shared<PdfNum>(6));  // replaced in place
  EXPECT_EQ(trailer.toString(), "<</Size 6/Root 2 0 R/Type/XRef>>");

  PdfDict pages;
  pages.set("/Type", std::make_shared<PdfName>("/Pages"));
  pages.set("/Kids", PdfArray::fromNum(std::vector<int>{}));
  // The cast removes const so that the array already held by the dictionary can be extended. The
  // new reference shows up in the output below because the dictionary holds that same array, not a
  // copy.
  std::const_pointer_cast<PdfArray>(std::static_pointer_cast<const PdfArray>(pages["/Kids"]))
      ->add(std::make_shared<PdfIndirect>(3, 0));
  pages.set("/Count", std::make_shared<PdfNum>(1));
  EXPECT_EQ(pages.toString(), "<</Type/Pages/Kids[3 0 R]/Count 1>>");
}

TEST(PdfValuesTest, UniqAndMerge) {
  PdfArray refs({std::make_shared<PdfIndirect>(3, 0), std::make_shared<PdfIndirect>(4, 0),
                 std::make_shared<PdfIndirect>(3, 0)});
  // The two "3 0 R" entries are separate objects, so duplicates are found by value. The first of
  // each is kept, in the original order.
  refs.uniq();
  EXPECT_EQ(refs.toString(), "[3 0 R 4 0 R]");

  auto sharedArray =
      std::make_shared<PdfArray>(std::vector<PdfDataRef>{std::make_shared<PdfName>("/PDF")});
  PdfDict mine;
  mine.set("/ProcSet", sharedArray);
  PdfDict font;
  font.set("/F1", std::make_shared<PdfIndirect>(7, 0));
  mine.set("/Font", std::make_shared<PdfDict>(font));
  mine.set("/Other", std::make_shared<PdfNum>(1));

  PdfDict other;
  other.set("/ProcSet",
            std::make_shared<PdfArray>(std::vector<PdfDataRef>{
                std::make_shared<PdfName>("/PDF"), std::make_shared<PdfName>("/Text")}));
  PdfDict font2;
  font2.set("/F2", std::make_shared<PdfIndirect>(8, 0));
  other.set("/Font", std::make_shared<PdfDict>(font2));
  other.set("/Other", std::make_shared<PdfName>("/X"));
  other.set("/New", std::make_shared<PdfNum>(2));
  // The outcome depends on the kind of value: arrays are joined without duplicates, dictionaries
  // are merged key by key, and anything else is replaced, even by another type, as /Other goes
  // from 1 to /X. Unknown keys are added at the end.
  mine.merge(other);
  EXPECT_EQ(mine.toString(), "<</ProcSet[/PDF/Text]/Font<</F1 7 0 R/F2 8 0 R>>/Other/X/New 2>>");
  EXPECT_EQ(sharedArray->toString(), "[/PDF]");  // the shared value is untouched
}

TEST(Ascii85Test, Encodes) {
  struct Case {
    Bytes in;
    const char* out;
  };
  // Four zero bytes shorten to "z", but a partial group never does: n leftover bytes give n + 1
  // characters. In the last case the 1 is padded to 0x01000000, whose first base-85 digits are 0
  // and 27, giving "!" and "<".
  const Case cases[] = {
      {{0, 0, 0, 0}, "z~>"},
      {{0}, "!!~>"},
      {{}, "~>"},
      {bytes("Man "), "9jqo^~>"},
      {bytes("Man a"), "9jqo^@/~>"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "s8W-!~>"},
      {{0, 0, 0, 0, 0, 0, 0, 0, 1}, "zz!<~>"},
  };
  for (const auto& c : cases) EXPECT_EQ(text(Ascii85Encoder::convert(c.in)), c.out);
}

TEST(PdfStreamTest, GrowsAmortisedAndKeepsBytes) {
  PdfStream s;
  EXPECT_EQ(s.capacity(), 65536u);
  Bytes big(70000, 0x41);
  s.putBytes(big);
  EXPECT_EQ(s.offset(), 70000u);
  EXPECT_GE(s.capacity(), 131072u);  // doubled, not +64 KiB
  int growths = 0;
  std::size_t last = s.capacity();
  for (int i = 0; i < 2000; ++i) {
    s.putBytes(Bytes(10000, 0x42));
    if (s.capacity() != last) {
      ++growths;
      last = s.capacity();
    }
  }
  // Doubling from 131072 passes the final 20,070,000 bytes after 8 growths, at 33554432. Growing
  // by 64 KiB a time would take about 300.
  EXPECT_LE(growths, 10);
  Bytes out = s.output();
  // Must be an ASSERT, since the indexing below would read past the end of a short result.
  ASSERT_EQ(out.size(), 70000u + 2000u * 10000u);
  EXPECT_EQ(out[69999], 0x41);
  EXPECT_EQ(out[70000], 0x42);

  PdfStream c;
  c.putComment("one\n\ntwo");
  EXPECT_EQ(text(c.output()), "% one\n% two\n");
}

// Object 1, generation 0, around any value. The settings are made by a lambda called on the spot
// because the base class needs them before the constructor body runs.
class PlainObject : public PdfObjectBase {
 public:
  PlainObject(PdfDataRef value, PdfDeflate deflate)
      : PdfObjectBase(1, 0, std::move(value), [&] {
          auto s = std::make_shared<PdfSettings>();
          s->deflate = std::move(deflate);
          return s;
        }()) {}
};

std::string written(const PdfObjectBase& object) {
  PdfStream s;
  object.output(s);
  return text(s.output());
}

TEST(PdfDictStreamTest, FilterChoice) {
  auto data = std::make_shared<const Bytes>(bytes("abcd"));
  auto halve = [](std::span<const std::uint8_t> d) { return Bytes(d.begin(), d.begin() + 2); };
  PdfDict dict;
  dict.set("/Type", std::make_shared<PdfName>("/X"));

  // With no shorter compressed form and the binary flag (the third argument) off, the data is
  // written raw with no /Filter.
  auto plain = std::make_shared<PdfDictStream>(dict, data, false, false, true);
  EXPECT_EQ(written(PlainObject(plain, testing::neverShorter)),
            "1 0 obj\n<</Type/X/Length 4>>stream\nabcd\nendstream\nendobj\n");
  auto binary = std::make_shared<PdfDictStream>(dict, data, true, false, true);
  EXPECT_EQ(
      written(PlainObject(binary, testing::neverShorter)),
      "1 0 obj\n<</Type/X/Filter/ASCII85Decode/Length 7>>stream\n@:E_W~>\nendstream\nendobj\n");
  // Two bytes are shorter than four, so the compressed form wins and ASCII85 is not added,
  // although the binary flag is set.
  EXPECT_EQ(written(PlainObject(binary, halve)),
            "1 0 obj\n<</Type/X/Filter/FlateDecode/Length 2>>stream\nab\nendstream\nendobj\n");
  EXPECT_EQ(
      written(PlainObject(binary, nullptr)),
      "1 0 obj\n<</Type/X/Filter/ASCII85Decode/Length 7>>stream\n@:E_W~>\nendstream\nendobj\n");

  // A dictionary that already names a filter holds encoded data, so the bytes are kept even though
  // halve would shorten them.
  PdfDict dct(dict);
  dct.set("/Filter", std::make_shared<PdfName>("/DCTDecode"));
  auto jpeg = std::make_shared<PdfDictStream>(dct, data, true, false, true);
  PlainObject jpegObject(jpeg, halve);
  const std::string expected =
      "1 0 obj\n<</Type/X/Filter/DCTDecode/Length 4>>stream\nabcd\nendstream\nendobj\n";
  EXPECT_EQ(written(jpegObject), expected);
  EXPECT_EQ(written(jpegObject), expected);  // writing changes nothing
  // /Length and /Filter are worked out for each write and must not end up in the stored
  // dictionary.
  EXPECT_FALSE(jpeg->containsKey("/Length"));
  EXPECT_FALSE(plain->containsKey("/Filter"));
}

TEST(PdfObjectBaseTest, FramesAPlainObject) {
  PdfDict d;
  d.set("/Type", std::make_shared<PdfName>("/Catalog"));
  PlainObject o(std::make_shared<PdfDict>(d), nullptr);
  PdfStream s;
  s.putString("xx");
  // The return value is where the object starts, after the two bytes already in the stream, not
  // where it ends.
  EXPECT_EQ(o.output(s), 2u);
  EXPECT_EQ(text(s.output()), "xx1 0 obj\n<</Type/Catalog>>\nendobj\n");
  EXPECT_EQ(o.ref()->toString(), "1 0 R");
}

}  // namespace
}  // namespace tp_pdf
