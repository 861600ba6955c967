/*
 * Checks how object bodies written as PDF text turn into typed values, text forms, references and
 * stream data. Most tests build a Body, which tokenizes the text and hands the tokens to a
 * PDFObject, then query that object. The repeated-key test also parses the same text straight from
 * its bytes and expects the same entries by both roads. The last test covers integer conversion
 * alone, with no object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rur_eridu/pdf_object.h"
#include "rur_eridu/pdf_tokenizer.h"
#include "value_parser.h"

namespace rur_eridu {
namespace {

std::vector<PDFToken> tokensOf(const Byter& b) {
  Byter copy = b;
  PDFTokenizer t(copy);
  // getToken gives an empty optional once the text is used up, which ends the loop.
  std::vector<PDFToken> out;
  while (auto tok = t.getToken()) out.push_back(*tok);
  return out;
}

// Objects from body text; the Byter stays alive for the tokens' views.
struct Body {
  explicit Body(const std::string& s)
      : bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()),
        object(0, Byter(reinterpret_cast<const std::uint8_t*>("7"), 1),
               Byter(reinterpret_cast<const std::uint8_t*>("0"), 1), tokensOf(bytes), false) {}
  // Must stay declared before object: members are initialised in declaration order, and object's
  // initialiser tokenizes bytes.
  Byter bytes;
  PDFObject object;
};

TEST(PDFDictionary, TextFormsDerivedFromTypedValues) {
  struct Case {
    std::string body;
    std::string key;  // empty: the whole parsed value
    std::string text;
  } cases[] = {
      {"1234", "", "1234"},
      {"<< /MediaBox [0 0 595.28 841.89] >>", "/MediaBox", "0 0 595.28 841.89"},
      {"<< /Kids [4 0 R 5 0 R] >>", "/Kids", "4 0 R 5 0 R"},
      {"<< /A [[1 2] [3]] >>", "/A", "1 2 3"},
      {"<< /A [<< /A 1 >>] >>", "/A", "{/A: 1}"},
      {"<< /Resources << /Font << /F1 9 0 R >> >> >>", "/Resources", "{/Font: {/F1: 9 0 R}}"},
      {"<< /T (Hello   (World)) >>", "/T", "Hello (World)"},
      {"<< /H <4142> >>", "/H", "< 4142 >"},
      {"<< /B true /N null /R -0.5 >>", "/R", "-0.5"},
      {"[/A 1 (x)]", "", "/A 1 x"},
  };
  for (const auto& c : cases) {
    Body b(c.body);
    const ParsedValue& parsed = b.object.dictionary().parsed();
    // Bodies such as 1234 or an array have no key to look up, so their whole value is compared.
    // Keys carry their slash here, unlike those given to PdfValue::get below.
    const ParsedValue* v = c.key.empty() ? &parsed : parsed.get(c.key);
    ASSERT_NE(v, nullptr) << c.body;
    EXPECT_EQ(v->toText(), c.text) << c.body;
  }
}

TEST(PDFDictionary, TypedAccessAndRepeatedKeys) {
  Body b("<< /Type /Page /Count 3 /Count 4 /Ref 12 5 R /Real 2.5 >>");
  const PdfValue& v = b.object.value();
  ASSERT_TRUE(v.isDict());
  // Five pairs give four entries, since the second /Count replaces the 3 with 4 instead of adding
  // an entry.
  EXPECT_EQ(v.entries().size(), 4u);
  EXPECT_EQ(v.get("Count")->integer(), 4);
  EXPECT_EQ(v.get("Ref")->ref(), (PdfRef{12, 5}));
  EXPECT_DOUBLE_EQ(v.get("Real")->number(), 2.5);
  EXPECT_TRUE(v.get("Type")->isName("Page"));

  // Past a few keys they are found by their hashes, and a large dictionary
  // read from bytes takes the room its names ahead say: a key given again,
  // at whatever size, still keeps its first place and takes the later value.
  for (const int keys : {31, 32, 33, 5000}) {
    std::string text = "<< ";
    for (int i = 0; i < keys; ++i) text += "/K" + std::to_string(i) + " " + std::to_string(i) + " ";
    // With 31 keys, 30 and keys - 1 are the same key, so K30 is then given three times in all.
    for (const int again : {0, 30, keys - 1}) text += "/K" + std::to_string(again) + " -1 ";
    // The inner K0 must stay apart from the outer one, whose value is -1 by now.
    text += "/Nested << /K0 /Name >> >>";
    Body fromTokens(text);
    Byter bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    PDFTokenizer tokenizer(bytes);
    TokenizerSource source(tokenizer);
    ValueParser parser(source, 200);
    const std::optional<PdfValue> fromBytes = parser.parse();
    ASSERT_TRUE(fromBytes.has_value());
    for (const PdfValue* d : {&fromTokens.object.value(), &*fromBytes}) {
      // The extra entry is Nested. This has to be an ASSERT, as the loop below indexes entries up
      // to keys - 1.
      ASSERT_EQ(d->entries().size(), static_cast<std::size_t>(keys) + 1) << keys;
      for (int i = 0; i < keys; ++i) {
        const auto& [key, value] = d->entries()[static_cast<std::size_t>(i)];
        EXPECT_EQ(key, "K" + std::to_string(i)) << keys;
        EXPECT_EQ(value.integer(), i == 0 || i == 30 || i == keys - 1 ? -1 : i) << keys << " " << i;
      }
      EXPECT_TRUE(d->get("Nested")->get("K0")->isName("Name")) << keys;
    }
  }
}

TEST(PDFObject, TypeIsTheOwnTypeKey) {
  struct Case {
    std::string body;
    std::string type;
  } cases[] = {
      {"<< /Subtype /Type1 /Type /Font >>", "/Font"},
      {"<< /Resources << /Type /Font >> >>", ""},
      {"<< /Type /Catalog /Pages 2 0 R >>", "/Catalog"},
      {"1234", ""},
      {"<< /Type 5 >>", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.body).object.getType(), c.type) << c.body;
}

TEST(PDFObject, ReferencesInOrderWithRepeats) {
  // The walk goes into arrays and nested dictionaries where they stand, and 4 5 without an R is no
  // reference.
  Body b("<< /A 1 0 R /B [2 0 R 1 0 R] /C << /D 3 1 R >> /E 4 5 >>");
  EXPECT_EQ(b.object.getReferences(),
            (std::vector<std::string>{"1 0 R", "2 0 R", "1 0 R", "3 1 R"}));
  EXPECT_EQ(b.object.ref(), "7 0 R");
}

TEST(PDFObject, StreamDataFromTokens) {
  // Only the line end after the stream keyword is dropped: the two spaces and the last newline
  // stay, giving six bytes although /Length says 3.
  Body b("<< /Length 3 >>\nstream\r\n  abc\nendstream");
  ASSERT_TRUE(b.object.hasStream());
  const ByteList data = b.object.getData(false);
  EXPECT_EQ(std::string(data.begin(), data.end()), "  abc\n");
}

TEST(PDFObject, UnknownFilterThrows) {
  Body b("<< /Filter /NoSuchDecode >>\nstream\nabc\nendstream");
  try {
    b.object.getData(true);
    FAIL() << "no exception";
  } catch (const ReaderError& e) {
    EXPECT_STREQ(e.what(), "Unsupported filter:/NoSuchDecode");
  }
  // DCTDecode is accepted and its data comes back still encoded, here without the newline before
  // endstream that the undecoded read above keeps.
  Body dct("<< /Filter /DCTDecode >>\nstream\nabc\nendstream");
  const ByteList data = dct.object.getData(true);
  EXPECT_EQ(std::string(data.begin(), data.end()), "abc");
}

TEST(Alm, Any2Int) {
  EXPECT_EQ(Alm::any2int("007"), 7);
  // The fraction is cut off, not rounded, and text that is no number gives -1 instead of an
  // exception.
  EXPECT_EQ(Alm::any2int("12.9"), 12);
  EXPECT_EQ(Alm::any2int("x"), -1);
}

}  // namespace
}  // namespace rur_eridu
