/*
 * Small PDFs are built in memory, run through the reader, and the drawn paths, colours, messages
 * and budget counters are compared with expected values. The first tests work on parts alone:
 * colour spaces built from text, content cut into tokens, and the graphics state. The later ones
 * load a document, interpret it and look at its pages as text lines of the form stroke colour,
 * fill colour, path. Messages gather in the loaded file, while counters and the index of the first
 * incomplete page belong to the document that one interpretation returns. Many tests therefore
 * compare both: what was drawn, and what was told about the rest.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content_cutter.h"
#include "content_fixtures.h"
#include "pdf_fixture_builder.h"
#include "pdf_fixtures.h"
#include "pkg_core/not_implemented_exception.h"
#include "rur_eridu/graphics_parser.h"
#include "rur_eridu/page_content_reader.h"
#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_color_space.h"
#include "rur_eridu/x_document.h"

namespace rur_eridu {
namespace {

using pdf_fixtures::PdfFixtureBuilder;

// One number per page, in page order. A page that was cut before its first line still gives a 0,
// so the vector shows where drawing stopped as well as how much was drawn.
std::vector<std::size_t> pathCounts(const XDocument& doc) {
  std::vector<std::size_t> out;
  for (const XPage& page : doc.pages) out.push_back(page.paths.size());
  return out;
}

// The fixed allowances, without the bytes that own operators add.
ReaderLimits basesOnly() {
  ReaderLimits limits;
  // The byte allowance is the fixed limit plus this value for every own operator. Any value above
  // zero would raise a small limit such as 60 bytes while the page is being read, and the expected
  // cut would move.
  limits.contentBytesPerOperator = 0;
  // The bytes counted are the content's: references and entries cost nothing.
  limits.bytesPerResourceEntry = 0;
  return limits;
}

// ---- colour spaces ----

TEST(XColorSpace, SeparationsAndTheirColours) {
  // The tint function as flattened text, in braces with colons and without array brackets. The
  // other way in is a reference such as 10 0 R, and the first two cases must give the same colour
  // by both ways.
  const std::string inlineTint =
      "{/FunctionType: 2, /Domain: 0 1, /C0: 0 0 0 0, /C1: 0 1 0 0, /N: 1}";
  // Object 10 is a plain function dictionary, 11 a function stored as a stream, and 12 an ICC
  // space whose profile stream 13 names its alternate. A space given as 12 0 R thus takes two
  // steps to reach DeviceCMYK.
  const Loaded file(onePage("", "",
                            {{10, "<< /FunctionType 2 /Domain [0 1] /C1 [0 1 0 0] >>"},
                             {11, "/FunctionType 4 /Range [0 1 0 1 0 1 0 1]", "{}"},
                             {12, "[/ICCBased 13 0 R]"},
                             {13, "/N 4 /Alternate /DeviceCMYK", "profile"}}));
  struct Case {
    std::string text;
    std::string name;
    std::string alternate;
    // The colour at full tint, in percent. /C1 0 1 0 0 becomes cmyk(0, 100, 0, 0), and a gray of
    // 0.25 becomes 75 percent black because gray counts light and K counts ink. A stream function
    // such as object 11 has no /C1 to read, and black is expected.
    XColor color;
  } cases[] = {
      {"/Separation /Spot#20Red#20A /DeviceCMYK " + inlineTint, "Spot Red A", "DeviceCMYK",
       XColor::cmyk(0, 100, 0, 0)},
      {"/Separation /Spot /DeviceCMYK 10 0 R", "Spot", "DeviceCMYK", XColor::cmyk(0, 100, 0, 0)},
      {"/Separation /Spot /DeviceCMYK 11 0 R", "Spot", "DeviceCMYK", XColor::black()},
      {"/Separation /Spot 12 0 R 11 0 R", "Spot", "DeviceCMYK", XColor::black()},
      // Numbers already in percent are taken as they are.
      {"/Separation /P /DeviceCMYK {/C1: 0 50 0 0, /N: 1}", "P", "DeviceCMYK",
       XColor::cmyk(0, 50, 0, 0)},
      {"/Separation /T /DeviceCMYK {/C1: 1 0 0, /N: 1}", "T", "DeviceCMYK", XColor::rgb(100, 0, 0)},
      // /C1 as the last entry runs to the brace: "0}" reads 0.
      {"/Separation /L /DeviceCMYK {/N: 1, /C1: 0 0 1 0}", "L", "DeviceCMYK",
       XColor::cmyk(0, 0, 100, 0)},
      {"/Separation /G /DeviceGray {/C1: 0.25, /N: 1}", "G", "DeviceGray",
       XColor::cmyk(0, 0, 0, 75)},
      {"/Separation /F {/FunctionType: 2, /C1: 1}", "F", "FunctionType", XColor::black()},
      // Colourants whose names begin "/Separation" itself.
      {"/Separation /S /DeviceCMYK {/C1: 0 1 0 0, /N: 1}", "S", "DeviceCMYK",
       XColor::cmyk(0, 100, 0, 0)},
      {"/Separation /Sep /DeviceCMYK 10 0 R", "Sep", "DeviceCMYK", XColor::cmyk(0, 100, 0, 0)},
      {"/Separation /Separation /DeviceGray {/C1: 0.25, /N: 1}", "Separation", "DeviceGray",
       XColor::cmyk(0, 0, 0, 75)},
  };
  for (const auto& c : cases) {
    const XColorSpace cs("/CS0", std::nullopt, c.text, *file.objecter);
    EXPECT_EQ(cs.name, c.name) << c.text;
    EXPECT_EQ(cs.alternate, c.alternate) << c.text;
    EXPECT_EQ(cs.color, c.color) << c.text << " gave " << cs.color.toString();
  }
  // DeviceN is not accepted as an alternate, even though a /C1 is there to be read.
  EXPECT_THROW(
      XColorSpace("/CS0", std::nullopt, "/Separation /N /DeviceN {/C1: 1}", *file.objecter),
      pkg_core::NotImplementedException);
  // Two components match none of the accepted counts: one is gray, three are RGB and four are
  // CMYK. The colour follows the number of values, as the case with three values beside DeviceCMYK
  // shows.
  EXPECT_THROW(XColorSpace("/CS0", std::nullopt, "/Separation /N /DeviceCMYK {/C1: 1 2, /N: 1}",
                           *file.objecter),
               pkg_core::NotImplementedException);
  // A # in a name must be followed by two hex digits. Here the name ends after one, which surfaces
  // as std::out_of_range and not as the exception for unsupported spaces.
  EXPECT_THROW(
      XColorSpace("/CS0", std::nullopt, "/Separation /Bad#2 /DeviceGray {/C1: 1}", *file.objecter),
      std::out_of_range);
  // The file has no object 99. A dangling reference is told apart from an unsupported space by its
  // exception type.
  EXPECT_THROW(
      XColorSpace("/CS0", std::nullopt, "/Separation /X /DeviceCMYK 99 0 R", *file.objecter),
      std::logic_error);
  // The reference given by the caller shows up in the text form; the name still comes from the
  // text, with its #20 escapes turned into blanks.
  EXPECT_EQ(XColorSpace("/CS0", "5 0 R", cases[0].text, *file.objecter).toString(),
            "XColorSpace(key: /CS0, refId: 5 0 R, name: Spot Red A)");
}

// The loop ends with the same exception as an alternate space the reader does not support, so a
// caller that handles one handles the other.
TEST(XColorSpace, AReferenceLoopEndsTheResolution) {
  const Loaded file(onePage("", "", {{10, "[/Separation /S 10 0 R]"}, {11, "11 0 R"}}));
  // Object 11 names itself: resolution stops instead of running for ever.
  EXPECT_THROW(XColorSpace("/CS0", std::nullopt, "/Separation /S 11 0 R", *file.objecter),
               pkg_core::NotImplementedException);
}

TEST(XColorSpace, DeviceColours) {
  const Loaded file(onePage(""));
  const auto& o = *file.objecter;
  // The name is built from the operands with commas in place of blanks. It serves as the identity
  // of a device colour: content that sets the same operands twice ends up with the same name.
  struct Case {
    XColorSpace space;
    std::string name;
    XColor color;
  } cases[] = {
      {XColorSpace::forDeviceCMYK("0 0 0 1", o), "_cmyk(0,0,0,1)", XColor::cmyk(0, 0, 0, 100)},
      {XColorSpace::forDeviceCMYK("0.1 0.2 0.3 0.4", o), "_cmyk(0.1,0.2,0.3,0.4)",
       XColor::cmyk(10, 20, 30, 40)},
      {XColorSpace::forDeviceGray("0", o), "_gray(0)", XColor::cmyk(0, 0, 0, 100)},
      {XColorSpace::forDeviceGray("1", o), "_gray(1)", XColor::cmyk(0, 0, 0, 0)},
      {XColorSpace::forDeviceGray("0.25", o), "_gray(0.25)", XColor::cmyk(0, 0, 0, 75)},
      {XColorSpace::forDeviceRGB("1 0 0", o), "_rgb(1,0,0)", XColor::rgb(100, 0, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.space.name, c.name);
    // Device colours are stored under a key like named resources, so the name gets a leading
    // slash.
    EXPECT_EQ(c.space.key, "/" + c.name);
    // A device colour comes from operands in the content, not from an object in the file, so there
    // is no reference to keep.
    EXPECT_FALSE(c.space.refId);
    EXPECT_EQ(c.space.color, c.color) << c.name << " gave " << c.space.color.toString();
  }
}

// ---- tokens and state ----

TEST(GraphicsParser, Tokens) {
  using T = GraphicsToken;
  // A token is an operator with the raw text that stood before it, trimmed: "1 0 0 1 10 20 cm"
  // gives cm with "1 0 0 1 10 20". The NUL case needs its explicit length of 9, since a plain
  // literal would end at the first NUL. It is also split in two, because \0 directly followed by 2
  // would be read as one octal escape.
  struct Case {
    std::string content;
    std::vector<T> tokens;
  } cases[] = {
      {"q 1 0 0 1 10 20 cm", {T("q", ""), T("cm", "1 0 0 1 10 20")}},
      {"/F1 12 Tf (Hello) Tj", {T("Tf", "/F1 12"), T("Tj", "(Hello)")}},
      {"[(x) 120 (y)] TJ", {T("TJ", "[(x) 120 (y)]")}},
      {"(a\\)b) Tj", {T("Tj", "(a\\)b)")}},
      {"0 0 m 10 10 l S", {T("m", "0 0"), T("l", "10 10"), T("S", "")}},
      {"/Foo null /Bar", {T("n", "/Foo")}},
      {"1 w[3] 0 d", {T("w", "1"), T("d", "[3] 0")}},
      {"xyz 1 w", {T("w", "xyz 1")}},
      // Image data is skipped whole, whatever bytes it holds.
      {"BI /W 2 ID \x01] cd) EI Q", {T("BI", ""), T("ID", "/W 2"), T("EI", ""), T("Q", "")}},
      // Comments are single tokens, left out of the operands.
      {"% made by a tool\n0 G 1 1 m", {T("G", "0"), T("m", "1 1")}},
      {"1 w % note (\r\n2 J", {T("w", "1"), T("J", "2")}},
      {"%only a comment", {}},
      // Strings are single tokens: escapes, balanced parentheses, blanks in hex.
      {"(a\\\\) Tj 1 w", {T("Tj", "(a\\\\)"), T("w", "1")}},
      {"(one (q) two \\( cm) Tj", {T("Tj", "(one (q) two \\( cm)")}},
      {"<de ad be ef> Tj", {T("Tj", "<de ad be ef>")}},
      {"[(a%b) <4f> 3] TJ", {T("TJ", "[(a%b) <4f> 3]")}},
      {"/P << /MCID 0 >> BDC EMC", {T("BDC", "/P << /MCID 0 >>"), T("EMC", "")}},
      // Form feed and NUL are white space before an operator.
      {"1 w\f2 J\fQ", {T("w", "1"), T("J", "2"), T("Q", "")}},
      {std::string("1 w\0"
                   "2 J\0q",
                   9),
       {T("w", "1"), T("J", "2"), T("q", "")}},
  };
  for (const auto& c : cases) {
    // The bytes are passed as unsigned values because content is binary: image data and strings
    // may hold any byte.
    const auto got = GraphicsParser::tokenizeData(
        std::span(reinterpret_cast<const std::uint8_t*>(c.content.data()), c.content.size()));
    EXPECT_EQ(got, c.tokens) << c.content;
  }
  // The budget is counted while cutting: the rest is never held.
  const std::string many = "0 0 m 1 1 l 2 2 l 3 3 l";
  bool truncated = false;
  const auto cut = GraphicsParser::tokenizeData(
      std::span(reinterpret_cast<const std::uint8_t*>(many.data()), many.size()), 2, &truncated);
  EXPECT_EQ(cut, (std::vector<T>{T("m", "0 0"), T("l", "1 1")}));
  EXPECT_TRUE(truncated);
  // A closing bracket or parenthesis with no opening one is an error and not an operand. Code that
  // reads pages has to expect ReaderError from the cutting step itself.
  for (std::string bad : {"] Tj", "0 0 m cd 1 1 l", ") Tj"}) {
    EXPECT_THROW(GraphicsParser::tokenizeData(
                     std::span(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size())),
                 ReaderError)
        << bad;
  }
  // String operands print as a placeholder and numbers as they stand. An operator without operands
  // prints alone, with no blank in front.
  EXPECT_EQ(GraphicsToken("Tj", "(secret)").toString(), "<binary> Tj");
  EXPECT_EQ(GraphicsToken("re", "0 0 1 1").toString(), "0 0 1 1 re");
  EXPECT_EQ(GraphicsToken("q", "").toString(), "q");
}

TEST(ContentCutter, PiecesCutLikeTheWhole) {
  // Cut at every place, the pieces give the tokens of the whole.
  for (std::string content :
       {"q 1 0 0 1 10 20 cm 0 0 m 10 10 l S", "(a (b) \\) c) Tj SCN BMC", "% note\r\n1 w <4f> Tj",
        "/P << /MCID 0 >> BDC [(x) 1] TJ", "BI /W 2 ID \x01 EIx ] EI Q", "1 w\f2 J 0 0 0 1 k",
        // A three-letter operator right before a string or an array.
        "/Sp BMC(a) Tj EMC[(b)] TJ 1 SCN(c) Tj"}) {
    // The expected tokens come from cutting the text in one go, so this test checks agreement
    // between the two ways. The Tokens test fixes what the result must be.
    const auto whole = GraphicsParser::tokenizeData(
        std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
    // The last place is the full length, so both an empty first piece and an empty second piece
    // are tried.
    for (std::size_t at = 0; at <= content.size(); ++at) {
      std::vector<GraphicsToken> got;
      // The sink receives each token as an rvalue and may keep it by moving. Its return value
      // steers the cutter: true goes on, false stops.
      ContentCutter cutter([&](GraphicsToken&& t) {
        got.push_back(std::move(t));
        return true;
      });
      cutter.feed(std::string_view(content).substr(0, at));
      cutter.feed(std::string_view(content).substr(at));
      // An operator at the very end can be delivered only once the cutter knows that no byte
      // follows, since S might be the start of SCN. Leaving out this call could lose the last
      // token.
      cutter.finish();
      EXPECT_EQ(got, whole) << content << " cut at " << at;
    }
  }
  // Byte by byte, a long string is held whole and a run of blanks not at all.
  std::vector<GraphicsToken> got;
  // The sink accepts the first token, then returns false at the second. "1 1 m" must therefore
  // never arrive.
  ContentCutter cutter([&](GraphicsToken&& t) {
    got.push_back(std::move(t));
    return got.size() < 2;
  });
  const std::string content =
      "(" + std::string(5000, 'x') + ") Tj" + std::string(9000, ' ') + "0 G 1 1 m";
  for (char c : content) {
    // Once the sink has refused, feed returns false and the loop ends with bytes still unread. The
    // same answer comes back from finish.
    if (!cutter.feed(std::string_view(&c, 1))) break;
  }
  EXPECT_FALSE(cutter.finish()) << "the sink stopped it";
  ASSERT_EQ(got.size(), 2u);
  // 5,000 letters and the two parentheses. The string arrived one byte at a time, so this shows
  // that nothing of it was lost between calls.
  EXPECT_EQ(got[0].operands.size(), 5002u);
  EXPECT_EQ(got[1], GraphicsToken("G", "0"));
}

// Runs content through the cutter in pieces of 4,096 bytes, the way a stream would deliver it,
// with a given operand limit. The sink always returns true, so the answers of feed need no check.
std::vector<GraphicsToken> cutInPieces(const std::string& content, std::size_t maxOperands) {
  std::vector<GraphicsToken> got;
  ContentCutter cutter(
      [&](GraphicsToken&& t) {
        got.push_back(std::move(t));
        return true;
      },
      maxOperands);
  for (std::size_t at = 0; at < content.size(); at += 4096) {
    // For the last piece substr stops at the end of the text, so a shorter rest needs no special
    // case.
    cutter.feed(std::string_view(content).substr(at, 4096));
  }
  cutter.finish();
  return got;
}

TEST(ContentCutter, HoldsNoMoreOfATokenThanTheOperandLimit) {
  // Operands past the limit come out as their first limit + 1 bytes (too long
  // to run), whatever holds them open; what follows is cut as usual.
  constexpr std::size_t kLimit = 1'000;
  // Far above the limit and spread over more than seventy pieces, so the cutter has to remember
  // what it is inside of long after it stopped keeping the bytes.
  const std::string big(300'000, 'a');
  std::string numbers;
  for (int i = 0; i < 100'000; ++i) numbers += "1 ";
  // The expected operands are 1,001 bytes for a limit of 1,000. The extra byte marks them as too
  // long; cut to exactly 1,000 they would look like operands that just fit.
  const auto first = [&](const std::string& text) { return text.substr(0, kLimit + 1); };
  // "0 G" after an oversized token proves that its real end was still found. Image data is no
  // operand, so ID keeps just "/W 1". A string that never closes yields no token at all, and an
  // unclosed image yields ID but no EI.
  struct Case {
    const char* name;
    std::string content;
    std::vector<GraphicsToken> tokens;
  } cases[] = {
      {"a string", "(" + big + ") Tj 0 G", {{"Tj", first("(" + big)}, {"G", "0"}}},
      {"a string of strings",
       "(" + big + "(" + big + ")) Tj 0 G",
       {{"Tj", first("(" + big)}, {"G", "0"}}},
      {"a hex string", "<" + big + "> Tj 0 G", {{"Tj", first("<" + big)}, {"G", "0"}}},
      {"a comment", "1 %" + big + "\n w 0 G", {{"w", first("1 %" + big)}, {"G", "0"}}},
      {"numbers", numbers + "w 0 G", {{"w", first(numbers)}, {"G", "0"}}},
      {"an unclosed string", "0 G (" + big, {{"G", "0"}}},
      {"an inline image",
       "BI /W 1 ID " + big + " EI 0 G",
       {{"BI", ""}, {"ID", "/W 1"}, {"EI", ""}, {"G", "0"}}},
      {"an unclosed inline image",
       "0 G BI /W 1 ID " + big,
       {{"G", "0"}, {"BI", ""}, {"ID", "/W 1"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(cutInPieces(c.content, kLimit), c.tokens) << c.name;
}

TEST(ContentCutter, AnyDelimiterAfterAnOperatorIsRead) {
  struct Case {
    std::string content;
    std::vector<GraphicsToken> tokens;
  } cases[] = {
      {"0 0 m 1 1 l S%comment\n2 2 m S",
       {{"m", "0 0"}, {"l", "1 1"}, {"S", ""}, {"m", "2 2"}, {"S", ""}}},
      {"q/GS0 gs Q", {{"q", ""}, {"gs", "/GS0"}, {"Q", ""}}},
      {"1 w[3] 0 d", {{"w", "1"}, {"d", "[3] 0"}}},
      {"BT(x)Tj ET", {{"BT", ""}, {"Tj", "(x)"}, {"ET", ""}}},
      {"q<</MCID 0>>BDC EMC Q", {{"q", ""}, {"BDC", "<</MCID 0>>"}, {"EMC", ""}, {"Q", ""}}},
  };
  // Each text goes through both ways in: cut whole here, then through the piecewise cutter.
  for (const auto& c : cases) {
    EXPECT_EQ(GraphicsParser::tokenizeData(std::span(
                  reinterpret_cast<const std::uint8_t*>(c.content.data()), c.content.size())),
              c.tokens)
        << c.content;
    // SIZE_MAX switches the operand limit off. These texts are shorter than one piece, so an
    // operator followed by a delimiter is tested apart from piece borders.
    EXPECT_EQ(cutInPieces(c.content, SIZE_MAX), c.tokens) << c.content;
  }
}

TEST(GraphicsState, CopyWithAndTransform) {
  GraphicsState s;
  // Scales by 2 and 3, then moves by 10 and 20. The point (1, 1) goes to x = 2 + 10 = 12 and y = 3
  // + 20 = 23, which is checked on the copy to show that the matrix came along.
  s.currentTransformationMatrix = pdfMatrix(2, 0, 0, 3, 10, 20);
  s.alphaConstant = 0.5;
  // Just the fields set here replace those of the source. The other fields checked below come from
  // the source, apart from alpha, which falls back to 1.
  GraphicsState::Changes wider;
  wider.lineWidth = 2;
  const GraphicsState c = s.copyWith(wider);
  EXPECT_EQ(c.lineWidth, 2);
  EXPECT_EQ(c.currentTransformationMatrix, s.currentTransformationMatrix);
  EXPECT_EQ(c.alphaConstant, 1) << "alpha is not copied";
  EXPECT_EQ(c.transformPoint({1, 1}), PPoint(12, 23));
  EXPECT_EQ(pkg_pdflib_enums::toString(c.lineCap), "LineCap.butt");
}

// ---- the interpreter on pages ----

TEST(GraphicsParser, PathsByColourInThePageFrame) {
  // Expected points are measured from the top left of the page box and scaled by the user unit. On
  // the default page, 842 high, y = 10 becomes 832. With /MediaBox [100 200 500 700] the point
  // (150, 300) becomes (50, 400). With a user unit of 2 and a height of 10, (1, 1) becomes (2,
  // 18).
  struct Case {
    std::string content;
    // Extra entries for the page dictionary. The two /TrimBox cases differ by 0.6 in the height of
    // the rectangle: 824 matches the box and counts as background, while 824.6 is drawn and
    // reaches up to 842 - 833.6 = 8.4.
    std::string pageEntries;
    std::vector<std::string> paths;
  } cases[] = {
      // A fill colour alone gives no stroke colour space, which S drops.
      {"0 0 1 rg 10 10 m 110 10 l S", "", {}},
      {"0 0 1 RG 10 10 m 110 10 l S", "", {"_rgb(0,0,1), null, M 10.0 832.0 L 110.0 832.0"}},
      {"0 0 0 1 k 150 300 m 160 300 l f",
       "/MediaBox [100 200 500 700]",
       {"null, _cmyk(0,0,0,1), M 50.0 400.0 L 60.0 400.0 Z"}},
      {"1 0 0 1 10 20 cm 0 G 0 0 m 5 0 l S",
       "/MediaBox [0 0 100 100]",
       {"_gray(0), null, M 10.0 80.0 L 15.0 80.0"}},
      // re closes the rectangle and f closes it once more.
      {"0 g 10 10 m 20 20 l 0 0 50 50 re f",
       "",
       {"null, _gray(0), M 0.0 842.0 L 50.0 842.0 L 50.0 792.0 L 0.0 792.0 Z Z"}},
      // The page's own background is no drawing.
      {"0 g 0 0 595 842 re f", "", {}},
      {"0 g 9 9 577 824 re f", "/TrimBox [9 9 586 833]", {}},
      {"0 g 9 9 577 824.6 re f",
       "/TrimBox [9 9 586 833]",
       {"null, _gray(0), M 9.0 833.0 L 586.0 833.0 L 586.0 8.4 L 9.0 8.4 Z Z"}},
      {"0 g 0 0 m 1 1 l f* 0 0 m 1 1 l B* 0 0 m 1 1 l b* 0 0 m 1 1 l n", "", {}},
      {"0 g 0 0 m 1 1 l f 2 2 m 3 3 l f",
       "",
       {"null, _gray(0), M 0.0 842.0 L 1.0 841.0 Z", "null, _gray(0), M 2.0 840.0 L 3.0 839.0 Z"}},
      {"0 g 0 0 m 1 1 l 2 2 m 3 3 l f",
       "",
       {"null, _gray(0), M 0.0 842.0 L 1.0 841.0 M 2.0 840.0 L 3.0 839.0 Z"}},
      {"1 0 0 RG 0 g 0 0 m 10 0 20 10 30 0 c B",
       "",
       {"_rgb(1,0,0), _gray(0), M 0.0 842.0 C 10.0 842.0, 20.0 832.0 30.0 842.0"}},
      {"1 0 0 RG 5 5 m 10 0 30 0 v 40 0 50 0 y S",
       "",
       {"_rgb(1,0,0), null, M 5.0 837.0 C 5.0 837.0, 10.0 842.0 30.0 842.0 C 40.0 842.0, "
        "50.0 842.0 50.0 842.0"}},
      // Only a move is no painting.
      {"0 G 5 5 m S", "", {}},
      // Curves scale with the user unit in their text form.
      {"0 G 1 1 m 2 2 l S",
       "/MediaBox [0 0 10 10] /UserUnit 2",
       {"_gray(0), null, M 2.0 18.0 L 4.0 16.0"}},
  };
  for (const auto& c : cases) {
    const Loaded file(onePage(c.content, c.pageEntries));
    const XDocument doc = file.interpreted();
    // The check must stop the test here, since pages[0] of an empty list would be undefined
    // behaviour.
    ASSERT_EQ(doc.pages.size(), 1u) << c.content;
    EXPECT_EQ(pathTexts(doc.pages[0]), c.paths) << c.content;
  }
}

TEST(GraphicsParser, DeviceColoursAreSharedAndNamed) {
  // Three fills in two colours: the CMYK black is set twice with the same operands.
  const Loaded file(onePage("0 0 0 1 k 0 0 m 1 1 l f 0 0 0 1 k 0 0 m 2 2 l f 1 g 0 0 m 1 1 l f"));
  const XDocument doc = file.interpreted();
  const XPage& page = doc.pages[0];
  ASSERT_EQ(page.paths.size(), 3u);
  // Both black fills refer to the same colour-space entry, so the page lists two colour spaces for
  // three colour operators.
  EXPECT_EQ(page.paths[0].fillColorSpace, page.paths[1].fillColorSpace);
  EXPECT_EQ(page.colorSpaces.size(), 2u);
  EXPECT_EQ(page.deviceColorNames, (std::set<std::string>{"_cmyk(0,0,0,1)", "_gray(1)"}));
}

TEST(GraphicsParser, ResourcesFormsAndGraphicsStates) {
  // Written directly into the page's resources, while the form below brings a spot colour of its
  // own. The two names, Black and Gold, later tell which dictionary a set came from.
  const std::string spot =
      "[/Separation /Black /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C1 [0 0 0 1] >>]";
  const std::string formSpot =
      "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C1 [0 0.2 1 0] >>]";
  // Object 10 is the resource dictionary, 11 the form, 12 the graphics state and 13 an image. The
  // image sits beside the form in /XObject and must add no path and no resource set.
  const Loaded file(
      onePage("0 0 m 9 0 l S /Fm0 Do /Fm0 Do /GS0 gs", "/Resources 10 0 R",
              {{10, "<< /ColorSpace << /CS0 " + spot +
                        " >> /ExtGState << /GS0 12 0 R >> "
                        "/XObject << /Fm0 11 0 R /Im0 13 0 R >> >>"},
               {11,
                "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /ColorSpace << "
                "/CS1 " +
                    formSpot + " >> >>",
                "0 g 0 0 m 5 5 l f"},
               {12, "<< /Type /ExtGState /LW 3 /LC 1 /BM /Multiply >>"},
               {13, "/Type /XObject /Subtype /Image /Width 1 /Height 1", "x"}}));
  const XDocument doc = file.interpreted();
  const XPage& page = doc.pages[0];
  // The page's colour spaces, then the form's once it is drawn; one set per dictionary.
  ASSERT_EQ(page.colorSpaceSets.size(), 2u);
  ASSERT_EQ(page.colorSpaceSets[0]->size(), 1u);
  ASSERT_EQ(page.colorSpaceSets[1]->size(), 1u);
  EXPECT_EQ(page.colorSpaceSets[0]->front()->name, "Black");
  // The entry is written inline in the dictionary, so there is no object number to report.
  EXPECT_EQ(page.colorSpaceSets[0]->front()->refId, std::nullopt);
  EXPECT_EQ(page.colorSpaceSets[1]->front()->name, "Gold");
  // The device colour the form set.
  ASSERT_EQ(page.colorSpaces.size(), 1u);
  // The colour was set inside the form but is listed on the page. Both drawings of the form set
  // it, and one entry results.
  EXPECT_EQ(page.colorSpaces[0]->name, "_gray(0)");
  ASSERT_EQ(page.extGStateSets.size(), 2u);
  ASSERT_EQ(page.extGStateSets[0]->size(), 1u);
  // The form's resources have no /ExtGState, yet they add an empty set. Both lists thus have one
  // entry per resource dictionary.
  EXPECT_TRUE(page.extGStateSets[1]->empty());
  // Entries missing from the dictionary print as null, which keeps "not set" apart from a real
  // value. Applying such a state must leave those fields as they were.
  EXPECT_EQ(page.extGStateSets[0]->front().toString(),
            "XExtGState(key: /GS0, blendMode: /Multiply, CA: null, ca: null, LW: 3.0, LC: 1, LJ: "
            "null, ML: null)");
  // The Black separation is the first colour; the form, drawn twice, paints twice.
  EXPECT_EQ(pathTexts(page),
            (std::vector<std::string>{"Black, Black, M 0.0 842.0 L 9.0 842.0",
                                      "Black, _gray(0), M 0.0 842.0 L 5.0 837.0 Z",
                                      "Black, _gray(0), M 0.0 842.0 L 5.0 837.0 Z"}));
}

TEST(GraphicsParser, FormsRunInASavedStateWithTheirMatrixAndOwnResources) {
  // Fm1 is only in Fm0's own resources; Fm0's colour and cm stay inside it.
  const Loaded file(onePage("0 0 1 RG /Fm0 Do 0 0 m 10 0 l S",
                            "/Resources << /XObject << /Fm0 10 0 R >> >>",
                            {{10,
                              "/Subtype /Form /BBox [0 0 50 50] /Matrix [2 0 0 2 10 10] "
                              "/Resources << /XObject << /Fm1 11 0 R >> >>",
                              "1 0 0 RG 0 0 m 5 0 l S /Fm1 Do 3 0 0 3 0 0 cm"},
                             {11, "/Subtype /Form /BBox [0 0 1 1]", "0 G 0 0 m 1 0 l S"}}));
  // Fm0's matrix doubles and moves by 10, so its line from 0 to 5 runs from x = 10 to 20 at y =
  // 842 - 10. Fm1 runs inside that matrix, and its line of length 1 ends at 12. The last line has
  // the page's own colour and scale again, although Fm0 ended in red with a further cm.
  EXPECT_EQ(pathTexts(file.interpreted().pages[0]),
            (std::vector<std::string>{"_rgb(1,0,0), null, M 10.0 832.0 L 20.0 832.0",
                                      "_gray(0), null, M 10.0 832.0 L 12.0 832.0",
                                      "_rgb(0,0,1), null, M 0.0 842.0 L 10.0 842.0"}));
  // Fm0 changes colour and matrix without any Q of its own. The state saved around a form is
  // dropped with it and must not count as one the content left open.
  EXPECT_FALSE(file.said("Unclosed stack"));
}

TEST(GraphicsParser, NamesResolveInTheResourcesOfWhatIsRunning) {
  // /CS0 is the page's "P" and Fm0's "F"; Fm1 has no resources of its own,
  // so it takes Fm0's (/CS0 and /Fm2) before the page's.
  auto spot = [](const std::string& name) {
    // The spaces built here differ in name alone, so the name in a path's text shows which
    // dictionary /CS0 was looked up in.
    return "[/Separation /" + name + " /DeviceCMYK << /FunctionType 2 /C1 [0 0 0 1] >>]";
  };
  const Loaded file(onePage(
      "/CS0 CS 0 0 m 1 0 l S /Fm0 Do 0 0 m 2 0 l S",
      "/Resources << /ColorSpace << /CS0 " + spot("P") + " >> /XObject << /Fm0 10 0 R >> >>",
      {{10,
        "/Subtype /Form /BBox [0 0 1 1] /Resources << /ColorSpace << /CS0 " + spot("F") +
            " >> /XObject << /Fm1 11 0 R /Fm2 12 0 R >> >>",
        "/CS0 CS 0 0 m 3 0 l S /Fm1 Do"},
       {11, "/Subtype /Form /BBox [0 0 1 1]", "/CS0 CS 0 0 m 4 0 l S /Fm2 Do"},
       {12, "/Subtype /Form /BBox [0 0 1 1]", "0 0 m 5 0 l S"}}));
  // The line lengths 1 to 5 say who drew what. Fm1 asks for /CS0 and gets F, not the page's P. Fm2
  // sets no colour and draws in the F it was called with. The final line, of length 2, is P again
  // once the forms have returned.
  EXPECT_EQ(pathTexts(file.interpreted().pages[0]),
            (std::vector<std::string>{
                "P, null, M 0.0 842.0 L 1.0 842.0", "F, null, M 0.0 842.0 L 3.0 842.0",
                "F, null, M 0.0 842.0 L 4.0 842.0", "F, null, M 0.0 842.0 L 5.0 842.0",
                "P, null, M 0.0 842.0 L 2.0 842.0"}));
}

TEST(GraphicsParser, IdentityCryptFilterPassesTheBytes) {
  // With no parameters, or parameters without a /Name, the crypt filter counts as Identity. In the
  // array case the parameters pair up by position: the dictionary belongs to /Crypt and the null
  // to /FlateDecode.
  struct Case {
    std::string dict;
    std::string data;
  } cases[] = {
      {"/Filter /Crypt /DecodeParms << /Name /Identity >>", "0 G 0 0 m 1 1 l S"},
      {"/Filter /Crypt", "0 G 0 0 m 1 1 l S"},
      {"/Filter /Crypt /DecodeParms << /Type /CryptFilterDecodeParms >>", "0 G 0 0 m 1 1 l S"},
      {"/Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /Identity >> null]",
       pdf_fixtures::deflate("0 G 0 0 m 1 1 l S")},
  };
  for (const auto& c : cases) {
    const Loaded file(onePage(c.data, "", {}, c.dict));
    EXPECT_EQ(pathTexts(file.interpreted().pages[0]),
              (std::vector<std::string>{"_gray(0), null, M 0.0 842.0 L 1.0 841.0"}))
        << c.dict;
  }
  // A named crypt filter of its own is not one the reader has.
  const Loaded other(onePage("0 G", "", {}, "/Filter /Crypt /DecodeParms << /Name /StdCF >>"));
  // Loading the file succeeds. The error comes when the page's content is decoded, and it leaves
  // interpreted() as an exception.
  EXPECT_THROW(other.interpreted(), ReaderError);
}

TEST(GraphicsParser, ContentsAsAnArrayObject) {
  // /Contents names an array object whose streams run as one, in order.
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>");
  b.object(4, "[5 0 R 6 0 R]");
  // The path is begun in this stream and finished in the next. Treating the streams as separate
  // contents would lose both the open path and the stroke colour.
  b.stream(5, "", "0 G 0 0 m");
  b.stream(6, "", "5 0 l S");
  // /Size is the highest object number plus one.
  b.classicXref("/Size 7 /Root 1 0 R");
  const Loaded file(b.bytes());
  EXPECT_EQ(pathTexts(file.interpreted().pages[0]),
            (std::vector<std::string>{"_gray(0), null, M 0.0 100.0 L 5.0 100.0"}));
}

TEST(GraphicsParser, AnOperatorEndingAnInflatePieceKeepsTheByteAfterIt) {
  // Content is inflated in pieces of 64 KiB; EMC fills the first one to its end.
  const std::string content =
      "/P BMC" + std::string(65536 - 9, ' ') + "EMC[(a)] TJ 0 G 0 0 m 1 1 l S";
  // "/P BMC" is 6 bytes, the blanks are 65,527 and EMC is 3, which makes 65,536. The bracket is
  // then the first byte of the second piece. If it were lost, the closing bracket would stand
  // alone and end the page before its line is drawn.
  const Loaded file(onePage(pdf_fixtures::deflate(content), "", {}, "/Filter /FlateDecode"));
  EXPECT_EQ(pathTexts(file.interpreted().pages[0]),
            (std::vector<std::string>{"_gray(0), null, M 0.0 842.0 L 1.0 841.0"}));
}

// The state at the end of the content, read straight from a parser.
GraphicsState stateAfter(const Loaded& file, const std::string& content, XPage& page) {
  // The page's named resources must be registered before the parser runs, because operators such
  // as gs look names up there. The page is changed by this and by the run, so callers pass a copy
  // they can spare.
  PageContentReader::parseDictionary(page, page.resources, *file.objecter);
  // A new budget for every call keeps one case from using up the allowance of the next.
  ContentBudget budget;
  // The callback lets the parser register the resources of a form when the content draws one.
  GraphicsParser parser(ByteList(content.begin(), content.end()), *file.objecter, page, &budget,
                        &PageContentReader::useResources);
  parser.parse();
  return parser.state();
}

TEST(GraphicsParser, GraphicsStatesByNameInTheirScope) {
  // The page's /GS0 sets width 2, the form's /GS0 width 5: after the form
  // the page's own applies.
  const Loaded file(
      onePage("", "/Resources << /ExtGState << /GS0 12 0 R >> /XObject << /Fm0 10 0 R >> >>",
              {{10, "/Subtype /Form /BBox [0 0 1 1] /Resources << /ExtGState << /GS0 11 0 R >> >>",
                "/GS0 gs"},
               {11, "<< /LW 5 >>"},
               {12, "<< /LW 2 >>"}}));
  XDocument doc = file.pages();
  XPage page = doc.pages[0];
  // The form's width 5 is gone with its saved state in any case, so the second gs is what matters.
  // If the form's dictionary were still in scope, the name would give 5 again.
  EXPECT_EQ(stateAfter(file, "/Fm0 Do /GS0 gs", page).lineWidth, 2);
}

TEST(GraphicsParser, ExtGStatesInheritedAndOverridden) {
  const Loaded file(onePage("", "/Resources << /ExtGState << /GS0 10 0 R /GS1 11 0 R >> >>",
                            {{10, "<< /LW 3 /LC 1 /LJ 2 /ML 4 >>"}, {11, "<< /LW 0.5 >>"}}));
  XDocument doc = file.pages();
  // The values left after the content has run. Where "q /GS0 gs Q" restores the state, the
  // defaults come back: width 1, butt cap and miter limit 10.
  struct Case {
    std::string content;
    double width;
    pkg_pdflib_enums::LineCap cap;
    double miter;
  } cases[] = {
      {"/GS0 gs", 3, pkg_pdflib_enums::LineCap::round, 4},
      // GS1 sets only the width: the rest stays from GS0.
      {"/GS0 gs /GS1 gs", 0.5, pkg_pdflib_enums::LineCap::round, 4},
      {"/GS0 gs q /GS1 gs Q", 3, pkg_pdflib_enums::LineCap::round, 4},
      {"q /GS0 gs Q", 1, pkg_pdflib_enums::LineCap::butt, 10},
      {"2 w 2 J /GS1 gs", 0.5, pkg_pdflib_enums::LineCap::projecting, 10},
  };
  for (const auto& c : cases) {
    // A new copy per case, so that resources registered by one run are not there twice in the
    // next.
    XPage page = doc.pages[0];
    const GraphicsState s = stateAfter(file, c.content, page);
    EXPECT_EQ(s.lineWidth, c.width) << c.content;
    EXPECT_EQ(s.lineCap, c.cap) << c.content;
    EXPECT_EQ(s.miterLimit, c.miter) << c.content;
  }
  XPage page = doc.pages[0];
  stateAfter(file, "/GS9 gs", page);
  EXPECT_TRUE(file.said("ExtGState \"/GS9\" not found."));
  // Run straight from the parser, a cap outside 0 to 2 is an exception, while an unknown state
  // name is just a warning. Interpreting a whole document turns the exception into a cut page.
  EXPECT_THROW(stateAfter(file, "3 J", page), std::out_of_range);
}

// Counts the messages that contain the text. Checking for presence alone would not notice a
// warning that is repeated for every page or every operator.
std::size_t countSaid(const Loaded& file, const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(file.messages.begin(), file.messages.end(),
                    [&](const std::string& m) { return m.find(text) != std::string::npos; }));
}

TEST(GraphicsParser, AQWithoutAqIsIgnoredWithOneWarning) {
  // A producer's extra Q: the page is kept and draws on.
  for (std::string content :
       {"Q 0 G 0 0 m 1 1 l S", "0 G q Q Q 0 0 m 1 1 l S Q", "q 0 G Q Q Q 0 0 m 1 1 l S"}) {
    const Loaded file(onePage(content));
    const XDocument doc = file.interpreted();
    ASSERT_EQ(doc.pages.size(), 1u) << content;
    // In the third content the first Q is a matching one and restores the state from before 0 G.
    // No stroke colour is left then, so the line is dropped. In the other two the surplus Q leaves
    // the gray in place and the line is drawn.
    EXPECT_EQ(doc.pages[0].paths.size(), content.starts_with("q") ? 0u : 1u) << content;
    EXPECT_EQ(countSaid(file, "Q without a q; ignored"), 1u) << content;
    EXPECT_FALSE(file.said("Unclosed stack")) << content;
  }
  // A form's Q never pops the states of the page around it.
  const Loaded file(onePage("q 1 0 0 RG /Fm0 Do 0 0 m 10 0 l S Q 0 G 0 0 m 5 0 l S",
                            "/Resources << /XObject << /Fm0 10 0 R >> >>",
                            {{10, "/Subtype /Form /BBox [0 0 1 1]", "Q Q 0 g"}}));
  // Both Q in the form are ignored, so the page's red is still there for its next line. The page's
  // own Q then works as usual.
  EXPECT_EQ(pathTexts(file.interpreted().pages[0]),
            (std::vector<std::string>{"_rgb(1,0,0), null, M 0.0 842.0 L 10.0 842.0",
                                      "_gray(0), null, M 0.0 842.0 L 5.0 842.0"}));
  EXPECT_EQ(countSaid(file, "Q in form 10 0 R without a q; ignored"), 1u);
}

TEST(GraphicsParser, StateStackBalance) {
  {
    const Loaded file(onePage("0 G 0 0 m 1 1 l"));
    EXPECT_EQ(file.interpreted().pages[0].paths.size(), 0u);
    // Content that ends with an open path draws nothing and says so, which keeps an unfinished
    // path apart from a page that is empty.
    EXPECT_TRUE(file.said("Unclosed path (no fill/stroke)"));
  }
}

TEST(GraphicsParser, LimitsAreWarningsNamingTheLimit) {
  ReaderLimits limits = basesOnly();
  limits.maxGraphicsStateDepth = 4;
  limits.maxContentOperators = 50;
  limits.maxOperandBytes = 64;
  {
    // Deeper q levels are not saved, and their Q restore nothing: still balanced.
    const Loaded file(onePage("q q q q q q 0 G 0 0 m 1 1 l S Q Q Q Q Q Q", "", {}), limits);
    const XDocument doc = file.interpreted();
    EXPECT_EQ(doc.pages[0].paths.size(), 1u);
    EXPECT_TRUE(file.said("graphics state limit"));
    // Six q and six Q match, although the limit is 4. The levels that were not saved have to be
    // counted, or the last Q would look like surplus ones.
    EXPECT_FALSE(file.said("Unclosed stack"));
  }
  {
    // The form's own operators are free the first time; drawn again, they
    // draw on the fixed allowance.
    std::string content = "0 G ";
    for (int i = 0; i < 40; ++i) content += "0 0 m 1 1 l S ";
    const Loaded file(onePage("/Fm0 Do /Fm0 Do", "/Resources << /XObject << /Fm0 10 0 R >> >>",
                              {{10, "/Subtype /Form /BBox [0 0 1 1]", content}}),
                      limits);
    const XDocument doc = file.interpreted();
    EXPECT_TRUE(file.said("operator budget"));
    // The form has 1 + 40 * 3 = 121 operators. Its first run adds as many to the allowance as it
    // uses, which leaves the fixed 50 or so for the second run: one colour and about sixteen more
    // lines.
    EXPECT_GT(doc.pages[0].paths.size(), 40u);
    EXPECT_LT(doc.pages[0].paths.size(), 80u);
  }
  {
    const Loaded file(onePage("0 G 0 0 m " + std::string(100, '1') + " 1 l 5 5 l S"), limits);
    // The l with a hundred-digit operand is skipped, not the page. The path still starts at (0,
    // 0), and the next l takes it to (5, 5).
    EXPECT_EQ(pathTexts(file.interpreted().pages[0]),
              (std::vector<std::string>{"_gray(0), null, M 0.0 842.0 L 5.0 837.0"}));
    EXPECT_TRUE(file.said("operand limit"));
  }
}

TEST(GraphicsParser, BudgetsBoundFormsPathsAndColours) {
  ReaderLimits limits = basesOnly();
  limits.maxContentOperators = 200;
  {
    // Three levels of ten forms: their operators count against the page's budget.
    std::vector<Extra> forms;
    // Each level draws the next one ten times, so the leaf form would run 1,000 times with 4
    // operators each. Object 10 + level refers to object 11 + level, which makes the leaf object
    // 13.
    for (int level = 0; level < 3; ++level) {
      std::string content;
      for (int i = 0; i < 10; ++i) content += "/Fm" + std::to_string(level + 1) + " Do ";
      forms.push_back({10 + level,
                       "/Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Fm" +
                           std::to_string(level + 1) + " " + std::to_string(11 + level) +
                           " 0 R >> >>",
                       content});
    }
    forms.push_back({13, "/Subtype /Form /BBox [0 0 1 1]", "0 G 0 0 m 1 1 l S"});
    const Loaded file(onePage("/Fm0 Do", "/Resources << /XObject << /Fm0 10 0 R >> >>", forms),
                      limits);
    const XDocument doc = file.interpreted();
    EXPECT_TRUE(file.said("operator budget"));
    EXPECT_LT(doc.pages[0].paths.size(), 100u);
  }
  {
    ReaderLimits small = limits;
    small.maxKeptBytes = 1'000;
    std::string content = "0 G ";
    // Sixty open segments make 122 operators, well under the budget of 200, so memory is the limit
    // that is met first. The cut comes before S, and a path that was never painted is not kept.
    for (int i = 0; i < 60; ++i) content += "0 0 m 1 1 l ";
    const Loaded file(onePage(content + "S"), small);
    EXPECT_TRUE(file.interpreted().pages[0].paths.empty());
    EXPECT_TRUE(file.said("more than 1000 bytes of paths and colours kept (memory limit)"));
  }
  {
    // Many open paths in distinct colours, each kept apart and painted.
    std::string content;
    // The names are taken from the text, so 0.1 and 0.10 are two colours here. Every RG comes
    // while a path is open, and the single S at the end has to paint all 40.
    for (int i = 0; i < 40; ++i) content += "0 0 0." + std::to_string(i) + " RG 0 0 m 1 1 l ";
    const Loaded file(onePage(content + "S"), limits);
    const XDocument doc = file.interpreted();
    ASSERT_EQ(doc.pages[0].paths.size(), 40u);
    EXPECT_EQ(doc.pages[0].paths[39].strokeColorSpace->name, "_rgb(0,0,0.39)");
  }
}

// `count` pages (objects 10, 12, ...) each with its own content stream (11,
// 13, ...), or all drawing the first one when `shared`.
std::string pagesOf(int count, const std::string& content, const std::string& contentDict = "",
                    bool shared = false) {
  // Page i is object 10 + 2i and its content the number after it. With four pages the objects run
  // up to 17, so /Size is 18.
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < count; ++i) {
    const int page = 10 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    b.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents " +
                       std::to_string(shared ? 11 : page + 1) + " 0 R >>");
    // A shared stream is written once, as object 11, which every page then names. Own streams are
    // separate objects even when their bytes are equal.
    if (!shared || i == 0) b.stream(page + 1, contentDict, content);
  }
  // Written after the pages because /Kids is known only then. The place in the file does not
  // matter, since the cross-reference table finds objects by offset.
  b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
  b.classicXref("/Size " + std::to_string(10 + 2 * count) + " /Root 1 0 R");
  return b.bytes();
}

TEST(GraphicsParser, BudgetsHoldForTheWholeDocument) {
  // Each page: 16 operators, 5 paths of 2 kept operations, 74 content bytes.
  std::string content = "0 G ";
  for (int i = 0; i < 5; ++i) content += "0 0 m 1 1 l S ";
  struct Case {
    const char* name;
    // A pointer to the member that the case lowers, so one loop can test different limits.
    std::size_t ReaderLimits::*limit;
    // With 40 operators beside the 16 of the shared stream, 56 are allowed. Three pages use 48,
    // which leaves 8 for the fourth. For bytes, "0 G " is 4 and each line is 14, so 4 + 4 * 14 =
    // 60 ends exactly after the fourth line.
    std::size_t value;
    std::string filter;
    std::vector<std::size_t> paths;  // per page
    const char* warning;
    std::size_t incompleteFrom;  // index of the page cut
    bool shared = false;         // one stream for all pages
  } cases[] = {
      // 40 operators beside the 16 of the shared stream: page 4 runs out at
      // its 9th (two lines drawn).
      {"operators",
       &ReaderLimits::maxContentOperators,
       40,
       "",
       {5, 5, 5, 2},
       "operator budget",
       3,
       true},
      // 60 decoded bytes (beside what the filters take in): page 1 ends after
      // its fourth line, however it is encoded.
      {"bytes", &ReaderLimits::maxContentBytes, 60, "", {4, 0, 0, 0}, "content byte budget", 0},
      {"inflated",
       &ReaderLimits::maxContentBytes,
       60,
       "/FlateDecode",
       {4, 0, 0, 0},
       "content byte budget",
       0},
      {"LZW",
       &ReaderLimits::maxContentBytes,
       60,
       "/LZWDecode",
       {4, 0, 0, 0},
       "content byte budget",
       0},
      // Every stage counts: the inflated text (over 90 bytes) is cut at 60,
      // before ASCII85 gives any line.
      {"inflated, then ASCII85",
       &ReaderLimits::maxContentBytes,
       60,
       "[/FlateDecode /ASCII85Decode]",
       {0, 0, 0, 0},
       "content byte budget",
       0},
  };
  for (const auto& c : cases) {
    // Filters are undone in the order they are listed, so encoding goes the other way: for
    // [/FlateDecode /ASCII85Decode] the text is first put into ASCII85 and then deflated.
    const std::string encoded = c.filter.empty()           ? content
                                : c.filter == "/LZWDecode" ? pdf_fixtures::lzwEncode(content)
                                : c.filter == "/FlateDecode"
                                    ? pdf_fixtures::deflate(content)
                                    : pdf_fixtures::deflate(pdf_fixtures::ascii85Encode(content));
    ReaderLimits limits = basesOnly();
    limits.*c.limit = c.value;
    // What the filters of page 1's stream take in is charged first.
    if (c.limit == &ReaderLimits::maxContentBytes && !c.filter.empty()) {
      // Adding the encoded size cancels that charge and leaves 60 bytes for decoded output. The
      // plain, deflated and LZW cases can then expect the same four lines.
      limits.maxContentBytes += encoded.size();
    }
    const Loaded file(
        pagesOf(4, encoded, c.filter.empty() ? std::string() : "/Filter " + c.filter, c.shared),
        limits);
    const XDocument doc = file.interpreted();
    ASSERT_EQ(doc.pages.size(), 4u) << c.name;
    EXPECT_EQ(pathCounts(doc), c.paths) << c.name;
    // The document stores a page index from 0, while the message counts pages from 1.
    EXPECT_EQ(doc.contentIncompleteFrom, c.incompleteFrom) << c.name;
    // Pages after the cut have no content read and must not repeat the warning.
    EXPECT_EQ(countSaid(file, c.warning), 1u) << c.name;
    EXPECT_EQ(countSaid(file,
                        "the rest of the document's content is not read (content incomplete "
                        "from page " +
                            std::to_string(c.incompleteFrom + 1) + ")"),
              1u)
        << c.name;
    // The budget, not the limit for single streams, is the cause here, and the message has to name
    // the right one. A path cut in the middle is likewise not reported as one the content left
    // open.
    EXPECT_FALSE(file.said("exceeds the stream limit")) << c.name;
    EXPECT_FALSE(file.said("Unclosed")) << c.name;
  }
}

TEST(GraphicsParser, BlankContentCountsAsBytes) {
  // Three streams of blanks before one line: the budget ends the inflation.
  ReaderLimits limits = basesOnly();
  limits.maxContentBytes = 100'000;
  // Each of these streams inflates to 60,000 blanks from very little data. Two of them pass the
  // limit of 100,000, so the inflation must stop inside the second and the line is never reached.
  // A count of tokens alone would see nothing here.
  const std::string blanks = pdf_fixtures::deflate(std::string(60'000, ' '));
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents [4 0 R 5 0 R 6 0 R] >>");
  b.stream(4, "/Filter /FlateDecode", blanks);
  b.stream(5, "/Filter /FlateDecode", blanks);
  b.stream(6, "", "0 G 0 0 m 1 1 l S");
  b.classicXref("/Size 7 /Root 1 0 R");
  const Loaded file(b.bytes(), limits);
  const XDocument doc = file.interpreted();
  EXPECT_TRUE(doc.pages[0].paths.empty());
  EXPECT_TRUE(file.said("more than 100000 bytes of content (content byte budget)"));
  // The counter ends exactly at the limit: bytes beyond the allowance are not charged.
  EXPECT_EQ(doc.contentBudget.bytes, 100'000u);
}

TEST(GraphicsParser, ABudgetsCutPassesTheMessageCap) {
  // 64 operators and 60 ordinary warnings a page sharing one stream: the cap
  // is full before page 4 runs out.
  std::string content = "0 G 0 0 m 1 1 l S ";
  // The name /GS9 is not in any resources, so each gs gives one warning. With the four operators
  // of the line this makes 64 a page.
  for (int i = 0; i < 60; ++i) content += "/GS9 gs ";
  ReaderLimits limits = basesOnly();
  limits.maxContentOperators = 150;
  const Loaded file(pagesOf(4, content, "", true), limits);
  const XDocument doc = file.interpreted();
  EXPECT_TRUE(file.said("further messages suppressed (limit 100)"));
  // The allowance is 150 + 64 = 214. Three pages take 192, and page 4 (object 16) runs out after
  // 22 more. The cap of 100 ordinary messages is full since page 2, yet this one still arrives as
  // the last.
  EXPECT_EQ(file.messages.back(),
            "page 16 0 R: more than 214 content operators (operator budget); the rest of the "
            "document's content is not read (content incomplete from page 4)");
  EXPECT_EQ(doc.contentIncompleteFrom, 3u);
}

TEST(GraphicsParser, EachViewHasItsOwnBudget) {
  std::string content = "0 G ";
  for (int i = 0; i < 5; ++i) content += "0 0 m 1 1 l S ";
  ReaderLimits limits = basesOnly();
  limits.maxContentOperators = 40;
  const Loaded file(pagesOf(4, content, "", true), limits);
  const XDocument first = file.interpreted();
  // The same loaded file is interpreted again. If the counters or the set of streams already paid
  // for lived in the file, the second result would differ from the first.
  const XDocument second = file.interpreted();
  EXPECT_EQ(pathCounts(first), (std::vector<std::size_t>{5, 5, 5, 2}));
  EXPECT_EQ(pathCounts(second), pathCounts(first));
  EXPECT_EQ(second.contentIncompleteFrom, 3u);
  // Messages belong to the file, so those of both runs add up.
  EXPECT_EQ(countSaid(file, "operator budget"), 2u);
}

TEST(GraphicsParser, AStreamSharedByPagesGrowsTheBudgetOnce) {
  const std::string content = "0 G 0 0 m 1 1 l S";
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
  for (int page = 3; page <= 5; ++page) {
    b.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents 6 0 R >>");
  }
  b.stream(6, "", content);
  b.classicXref("/Size 7 /Root 1 0 R");
  const Loaded file(b.bytes());
  const XDocument doc = file.interpreted();
  EXPECT_EQ(pathCounts(doc), (std::vector<std::size_t>{1, 1, 1}));
  // The stream has 4 operators. The three pages run it for 12 in total, but it raises the
  // allowance by 4 once.
  EXPECT_EQ(doc.contentBudget.ownOperators, 4u);
  EXPECT_EQ(doc.contentBudget.operators, 12u);
  // Each page pays for its reference and its bytes.
  const std::size_t each = ReaderLimits{}.bytesPerResourceEntry;
  // The lower bound is content plus one resource entry for every page. The upper bound leaves two
  // bytes of room a page, so the test does not depend on the exact count at the ends of streams.
  EXPECT_GE(doc.contentBudget.bytes, 3 * (content.size() + each));
  EXPECT_LE(doc.contentBudget.bytes, 3 * (content.size() + each + 2));
  EXPECT_EQ(doc.contentBudget.pages, 3u);
  EXPECT_FALSE(doc.contentIncompleteFrom);
}

TEST(GraphicsParser, AFormThatDoesNotFitBesideThoseHeldRunsStreamed) {
  // Forms of 13 operators (about 1 KB cut) under ceilings that hold one, or
  // none: every form is drawn whole and nothing is cut.
  std::string lines = "0 G ";
  // One colour, two lines of three operators and six saves or restores make the 13 operators.
  for (int i = 0; i < 2; ++i) lines += "0 0 m 1 1 l S ";
  lines += "q Q q Q q Q ";
  const std::string resources = "/Resources << /XObject << /Fm0 10 0 R /Fm1 11 0 R >> >>";
  // The ceilings change how a form is run, never what it draws. When Fm0 also draws Fm1, the page
  // gets 2 + 2 lines from Fm0 and 2 more from its own Fm1, so 6.
  struct Case {
    const char* name;
    std::size_t ceiling;
    std::string form0;
    std::vector<std::size_t> paths;
  } cases[] = {
      {"one after the other", 1'500, lines, {4}},
      {"one inside the other", 1'500, lines + "/Fm1 Do", {6}},
      {"none held", 0, lines + "/Fm1 Do", {6}},
  };
  for (const auto& c : cases) {
    ReaderLimits limits;
    limits.maxHeldFormBytes = c.ceiling;
    const Loaded file(onePage("/Fm0 Do /Fm1 Do", resources,
                              {{10, "/Subtype /Form /BBox [0 0 1 1]", c.form0},
                               {11, "/Subtype /Form /BBox [0 0 1 1]", lines}}),
                      limits);
    const XDocument doc = file.interpreted();
    EXPECT_EQ(pathCounts(doc), c.paths) << c.name;
    EXPECT_FALSE(doc.contentIncompleteFrom) << c.name;
    // A form run from its stream while another is in progress must still leave paths and states
    // balanced.
    EXPECT_FALSE(file.said("Unclosed")) << c.name;
  }
}

TEST(GraphicsParser, ADenseFormIsDrawnWhole) {
  // A plan laid over a blank page as a form: more operators than a page
  // holds cut at once, fewer than the budget allows.
  std::string plan = "0 G ";
  for (int i = 0; i < 300'000; ++i) {
    // Every hundredth point begins a path with m, and the ones between continue it with l. S
    // follows the last point of each hundred: 300,000 points give 3,000 paths and 303,001
    // operators.
    plan += std::to_string(i % 500) + " " + std::to_string(i % 700) + (i % 100 ? " l " : " m ");
    if (i % 100 == 99) plan += "S ";
  }
  ReaderLimits limits;
  limits.maxHeldFormBytes = std::size_t{1} << 20;
  const Loaded file(onePage("q /Fx Do Q", "/Resources << /XObject << /Fx 10 0 R >> >>",
                            {{10, "/Subtype /Form /BBox [0 0 595 842] /Filter /FlateDecode",
                              pdf_fixtures::deflate(plan)}}),
                    limits);
  const XDocument doc = file.interpreted();
  EXPECT_EQ(doc.pages[0].paths.size(), 3'000u);
  EXPECT_FALSE(doc.contentIncompleteFrom);
  // Falling back to streaming is normal working and gives no message at all.
  EXPECT_TRUE(file.messages.empty());
}

// Pages of their own (inflated) content, each page (objects 10, 12, ...) able
// to draw the form /Bg (object 3).
std::string longDocument(int pages, const std::string& content, const std::string& form) {
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    const int at = 10 + 2 * i;
    kids += std::to_string(at) + " 0 R ";
    b.object(at, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents " +
                     std::to_string(at + 1) + " 0 R /Resources << /XObject << /Bg 3 0 R >> >> >>");
    // Every page gets a stream object of its own, even though the text is the same on each. That
    // is what makes it own content for the budget, unlike a shared stream.
    b.stream(at + 1, "/Filter /FlateDecode", pdf_fixtures::deflate(content));
  }
  b.stream(3, "/Subtype /Form /BBox [0 0 100 100]", form);
  b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  b.classicXref("/Size " + std::to_string(10 + 2 * pages) + " /Root 1 0 R");
  return b.bytes();
}

// Scaled down: a fixed allowance of 1,000 operators, one more for each
// operator cut the first time from a stream of the document. Long documents
// of their own content are read whole; repeated content, empty pages and
// blanks buy nothing.
TEST(GraphicsParser, BudgetsGrowWithTheDocumentsOwnContentOnly) {
  ReaderLimits limits;
  limits.maxContentOperators = 1'000;
  // 64 operators a page: text and one line.
  std::string text = "0 G 0 0 m 1 1 l S ";
  for (int i = 0; i < 15; ++i) text += "BT 72 700 Td (line) Tj ET ";
  // 80 operators drawn on every page.
  std::string background;
  for (int i = 0; i < 40; ++i) background += "q Q ";
  // 3,001 operators on one page.
  std::string dense = "0 G 0 0 m 1 1 l S ";
  // A different number in every cm keeps the text from shrinking to almost nothing when it is
  // deflated.
  for (int i = 0; i < 2'997; ++i) dense += "1 0 0 1 72.50 " + std::to_string(i) + " cm ";
  std::string sixtyDraws;
  for (int i = 0; i < 60; ++i) sixtyDraws += "/Bg Do ";
  struct Case {
    const char* name;
    std::string pdf;
    // Whether the budget must end the reading. Over the background form, a page runs 5 + 80
    // operators, or 5,100 for sixty pages, against an allowance of 1,000 + 300 + 80. In the last
    // case the page's 20,000 operators cannot all raise the allowance, or it would be read whole.
    bool cut;
  } cases[] = {
      {"60 pages of their own content", longDocument(60, text, background), false},
      {"one page of dense content", longDocument(1, dense, background), false},
      {"60 pages over one background form",
       longDocument(60, "/Bg Do 0 G 0 0 m 1 1 l S", background), true},
      {"60 pages sharing one stream", pagesOf(60, text, "", true), true},
      {"600 empty pages, then 60 sharing one stream",
       [&] {
         PdfFixtureBuilder b;
         b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
         std::string kids;
         for (int i = 0; i < 660; ++i) {
           kids += std::to_string(10 + i) + " 0 R ";
           b.object(10 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9]" +
                                std::string(i < 600 ? "" : " /Contents 3 0 R") + " >>");
         }
         b.stream(3, "", text);
         b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count 660 >>");
         b.classicXref("/Size 670 /Root 1 0 R");
         return b.bytes();
       }(),
       true},
      {"100 KB of blanks, then a form drawn 60 times",
       longDocument(1, std::string(100'000, ' ') + sixtyDraws, background), true},
      {"a few bytes that inflate to 20,000 operators",
       pagesOf(1, pdf_fixtures::deflate([] {
                 std::string q;
                 for (int i = 0; i < 10'000; ++i) q += "q Q ";
                 return q;
               }()),
               "/Filter /FlateDecode"),
       true},
  };
  for (const auto& c : cases) {
    const Loaded file(c.pdf, limits);
    const XDocument doc = file.interpreted();
    EXPECT_EQ(doc.contentIncompleteFrom.has_value(), c.cut) << c.name;
    EXPECT_EQ(file.said("content operators (operator budget)"), c.cut) << c.name;
    if (!c.cut) {
      // A document that stayed under the fixed allowance would pass without any growth, so the
      // case has to prove that it went beyond it.
      EXPECT_GT(doc.contentBudget.operators, limits.maxContentOperators) << c.name;
      EXPECT_EQ(pathCounts(doc), std::vector<std::size_t>(doc.pages.size(), 1)) << c.name;
    }
  }
  {
    // Two hundred bytes of forms asking for a million operators on one page.
    std::vector<Extra> forms;
    // Five levels of ten draw the leaf 100,000 times. Its 8 operators and the Do operators on the
    // way come to more than 900,000 in total.
    for (int level = 0; level < 5; ++level) {
      std::string content;
      for (int i = 0; i < 10; ++i) content += "/Fm" + std::to_string(level + 1) + " Do ";
      forms.push_back({10 + level,
                       "/Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Fm" +
                           std::to_string(level + 1) + " " + std::to_string(11 + level) +
                           " 0 R >> >>",
                       content});
    }
    forms.push_back({15, "/Subtype /Form /BBox [0 0 1 1]", "0 G 0 0 m 1 1 l S q Q q Q"});
    const Loaded file(onePage("/Fm0 Do", "/Resources << /XObject << /Fm0 10 0 R >> >>", forms),
                      limits);
    const XDocument doc = file.interpreted();
    EXPECT_TRUE(file.said("content operators (operator budget)"));
    EXPECT_EQ(doc.contentIncompleteFrom, 0u);
    // The page, the five forms and the leaf hold 1 + 50 + 8 = 59 operators of their own, so
    // reading ends near 1,059.
    EXPECT_LT(doc.contentBudget.operators, 1'200u);
  }
}

TEST(ContentBudget, GrowsWithOwnOperatorsOnly) {
  const ReaderLimits limits;
  // The counters are filled by hand, without a document. The allowances are worked out from them
  // when asked for, so they rise as soon as a counter does.
  ContentBudget budget;
  // Pages begun buy nothing.
  budget.pages = 1'000'000;
  EXPECT_EQ(budget.operatorAllowance(limits), limits.maxContentOperators);
  EXPECT_EQ(budget.byteAllowance(limits), limits.maxContentBytes);
  // 60 M operators of the document's own (2,000 dense pages) are all allowed,
  // each with room for its bytes.
  budget.ownOperators = 60'000'000;
  // Growth is one operator for one own operator, on top of the fixed limit. The byte allowance
  // grows by the same count times the bytes granted per operator.
  EXPECT_EQ(budget.operatorAllowance(limits), limits.maxContentOperators + 60'000'000u);
  EXPECT_EQ(budget.byteAllowance(limits),
            limits.maxContentBytes + 60'000'000u * limits.contentBytesPerOperator);
}

TEST(GraphicsParser, ACutAtTheStreamLimitIsToldLikeABudgets) {
  // Page 1 fills the message cap; page 2's one stream inflates past the
  // stream limit before its line.
  std::string warnings = "0 G 0 0 m 1 1 l S ";
  // 120 warnings on page 1 are more than the cap of 100, so any ordinary message about page 2
  // would be dropped.
  for (int i = 0; i < 120; ++i) warnings += "/GS9 gs ";
  ReaderLimits limits;
  limits.maxStreamOutput = 10'000;
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents 5 0 R >>");
  b.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents 6 0 R >>");
  b.stream(5, "", warnings);
  b.stream(6, "/Filter /FlateDecode",
           pdf_fixtures::deflate(std::string(20'000, ' ') + "0 G 0 0 m 1 1 l S"));
  b.classicXref("/Size 7 /Root 1 0 R");
  const Loaded file(b.bytes(), limits);
  const XDocument doc = file.interpreted();
  // The blanks alone pass the 10,000 bytes, so page 2 draws nothing. Page 1, already read, keeps
  // its line.
  EXPECT_EQ(pathCounts(doc), (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(doc.contentIncompleteFrom, 1u);
  EXPECT_TRUE(file.said("further messages suppressed"));
  EXPECT_EQ(file.messages.back(),
            "page 4 0 R: content stream 6 0 R decodes to more than 10000 bytes (stream limit); the "
            "rest of the document's content is not read (content incomplete from page 2)");
}

// Four pages keeping the same: kept memory up to one byte short of a whole
// read cuts the last page, told, and the pages before read as whole.
TEST(GraphicsParser, WhatAViewKeepsHasOneMemoryCeiling) {
  std::string lines = "0 G ";
  for (int i = 0; i < 200; ++i) lines += "0 0 m 1 " + std::to_string(i) + " l S ";
  std::string greys;
  // The fractions run from 0.100 to 0.399, so every colour has a name of its own and has to be
  // kept separately.
  for (int i = 0; i < 300; ++i) greys += "0." + std::to_string(100 + i) + " g ";
  // Four pages share one content stream and one dictionary of 300 names. Nothing differs between
  // the pages, so whatever is kept comes from registering the dictionary and from one short path a
  // page.
  const auto sharedNames = [](const std::string& category) {
    std::string names;
    for (int i = 0; i < 300; ++i) {
      names += "/N" + std::to_string(i) +
               (category == "ColorSpace"
                    ? " [/Separation /S" + std::to_string(i) + " /DeviceCMYK 7 0 R] "
                    : " 6 0 R ");
    }
    PdfFixtureBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R 11 0 R 12 0 R 13 0 R] /Count 4 >>");
    for (int page = 10; page < 14; ++page) {
      b.object(page,
               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents 4 0 R "
               "/Resources << /" +
                   category + " 5 0 R >> >>");
    }
    b.stream(4, "", "/N1 CS 0 0 m 1 1 l S");
    b.object(5, "<< " + names + ">>");
    b.object(6, "<< /Type /ExtGState /LW 2 >>");
    b.object(7, "<< /FunctionType 2 /Domain [0 1] /C1 [0 1 0 0] /N 1 >>");
    b.classicXref("/Size 14 /Root 1 0 R");
    return b.bytes();
  };
  struct Case {
    const char* name;
    std::string pdf;
  } cases[] = {
      {"paths", pagesOf(4, lines)},
      {"device colours", pagesOf(4, greys)},
      {"a shared colour-space dictionary", sharedNames("ColorSpace")},
      {"a shared graphics-state dictionary", sharedNames("ExtGState")},
  };
  for (const auto& c : cases) {
    // The first run, with default limits, measures how much memory a complete read keeps. No
    // expected size is written down, so the test still holds when a kept type grows.
    const Loaded whole(c.pdf);
    const XDocument all = whole.interpreted();
    // The measure is of use only if this run was complete; otherwise the second limit would be
    // taken from a document already cut.
    ASSERT_FALSE(all.contentIncompleteFrom) << c.name;
    ReaderLimits limits;
    // One byte short of the total means that just the last charge fails, and that charge is made
    // on the fourth page.
    limits.maxKeptBytes = all.contentBudget.keptBytes - 1;
    const Loaded file(c.pdf, limits);
    const XDocument doc = file.interpreted();
    EXPECT_EQ(doc.contentIncompleteFrom, 3u) << c.name;
    EXPECT_TRUE(file.said("bytes of paths and colours kept (memory limit)")) << c.name;
    // The three pages before the cut are compared with the complete run, lists of colours and
    // resource sets included. A limit met later must not take anything back from them.
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(pathTexts(doc.pages[i]), pathTexts(all.pages[i])) << c.name;
      EXPECT_EQ(doc.pages[i].colorSpaces.size(), all.pages[i].colorSpaces.size()) << c.name;
      EXPECT_EQ(doc.pages[i].colorSpaceSets.size(), all.pages[i].colorSpaceSets.size()) << c.name;
      EXPECT_EQ(doc.pages[i].extGStateSets.size(), all.pages[i].extGStateSets.size()) << c.name;
    }
  }
}

TEST(GraphicsParser, SharedResourcesAndColoursAreReadOncePerView) {
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [10 0 R 11 0 R 12 0 R] /Count 3 >>");
  for (int page = 10; page < 13; ++page) {
    // Each page its own /Resources, naming one shared /ColorSpace dictionary.
    b.object(page,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents 4 0 R "
             "/Resources << /ColorSpace 5 0 R >> >>");
  }
  // One named colour space and one device colour, so that both kinds of sharing are tested.
  b.stream(4, "", "/CS0 CS 0 0 m 1 1 l S 0.5 G 0 0 m 2 2 l S");
  b.object(5, "<< /CS0 [/Separation /Gold /DeviceCMYK 6 0 R] >>");
  b.object(6, "<< /FunctionType 2 /Domain [0 1] /C1 [0 0.2 1 0] /N 1 >>");
  b.classicXref("/Size 13 /Root 1 0 R");
  const Loaded file(b.bytes());
  const XDocument doc = file.interpreted();
  ASSERT_EQ(doc.pages.size(), 3u);
  // Content equality would also hold for separate copies. The addresses are compared for that
  // reason, against those of the first page.
  for (const XPage& page : doc.pages) {
    ASSERT_EQ(page.colorSpaceSets.size(), 1u);
    ASSERT_EQ(page.colorSpaceSets[0]->size(), 1u);
    EXPECT_EQ(page.colorSpaceSets[0]->front()->name, "Gold");
    ASSERT_EQ(page.colorSpaces.size(), 1u);
    EXPECT_EQ(page.colorSpaces[0]->name, "_gray(0.5)");
    // The same list and entries, not copies made again for each page.
    EXPECT_EQ(page.colorSpaceSets[0].get(), doc.pages[0].colorSpaceSets[0].get());
    EXPECT_EQ(page.colorSpaces[0].get(), doc.pages[0].colorSpaces[0].get());
    EXPECT_EQ(pathTexts(page), pathTexts(doc.pages[0]));
  }
}

TEST(GraphicsParser, ASyntaxErrorWhileInflatingEndsThePage) {
  // Thrown from inside the inflation: nothing of it is left behind (LSan).
  const Loaded file(
      onePage(pdf_fixtures::deflate("0 G 0 0 m 1 1 l S ] 2 2 m"), "", {}, "/Filter /FlateDecode"));
  const XDocument doc = file.interpreted();
  // An unmatched bracket throws when content is cut directly. Here the interpretation catches it,
  // keeps the line drawn before it and marks the page.
  EXPECT_EQ(pathTexts(doc.pages[0]),
            (std::vector<std::string>{"_gray(0), null, M 0.0 842.0 L 1.0 841.0"}));
  EXPECT_EQ(doc.contentIncompleteFrom, 0u);
}

// An operator given too few operands, or a colour space the page names that
// cannot be read, cuts its page as broken syntax does: told, the page marked,
// the pages after it read.
TEST(GraphicsParser, ABrokenOperatorOrColourSpaceCutsOnlyItsPage) {
  const std::string good = "0 G 0 0 m 1 1 l S";
  const std::string line = "_gray(0), null, M 0.0 10.0 L 1.0 9.0";
  // A spot colour over an alternate space that the reader does not support.
  const std::string calGray = "[/Separation /Spot /CalGray << /C1 [0.5] /N 1 >>]";
  struct Case {
    const char* name;
    std::string content;
    std::string resources;    // of the middle page
    // 1 where the fault is in the content after the first line, and 0 for the two colour-space
    // cases. The failing page is never removed, so the pages after it keep their places.
    std::size_t drawnBefore;  // paths the middle page keeps
    std::string told;
  } cases[] = {
      {"cm with five numbers", good + " 1 0 0 1 5 cm 2 2 m 3 3 l S", "", 1,
       "content: \"cm\" needs 6 numbers, got: 1 0 0 1 5"},
      {"c with two points", good + " 0 0 m 1 1 2 2 c S", "", 1,
       "content: \"c\" needs 3 points, got: 1 1 2 2"},
      {"a line cap out of range", good + " 5 J 2 2 m 3 3 l S", "", 1, "0..2: 5"},
      {"a Separation with a /CalGray alternate", good, "/ColorSpace << /CS0 " + calGray + " >>", 0,
       "NotImplementedException"},
      {"such a Separation in a form drawn", good + " /Fm0 Do", "/XObject << /Fm0 20 0 R >>", 0,
       "NotImplementedException"},
  };
  for (const auto& c : cases) {
    PdfFixtureBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R 12 0 R 14 0 R] /Count 3 >>");
    for (int page = 10; page < 16; page += 2) {
      // Page 12 is the middle one. The two around it hold correct content and show that the fault
      // does not spread.
      const bool broken = page == 12;
      b.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents " +
                         std::to_string(page + 1) + " 0 R /Resources << " +
                         (broken ? c.resources : "") + " >> >>");
      b.stream(page + 1, "", broken ? c.content : good);
    }
    // The form is in every one of these files, but just the last case names it. An object that no
    // page uses must not cause a failure.
    b.stream(
        20,
        "/Subtype /Form /BBox [0 0 10 10] /Resources << /ColorSpace << /CS1 " + calGray + " >> >>",
        good);
    b.classicXref("/Size 21 /Root 1 0 R");
    const Loaded file(b.bytes());
    const XDocument doc = file.interpreted();
    ASSERT_EQ(doc.pages.size(), 3u) << c.name;
    EXPECT_EQ(pathTexts(doc.pages[0]), std::vector<std::string>{line}) << c.name;
    // The parentheses select the constructor with a count: drawnBefore copies of the line, so none
    // or one.
    EXPECT_EQ(pathTexts(doc.pages[1]), std::vector<std::string>(c.drawnBefore, line)) << c.name;
    EXPECT_EQ(pathTexts(doc.pages[2]), std::vector<std::string>{line}) << c.name;
    EXPECT_EQ(doc.contentIncompleteFrom, 1u) << c.name;
    EXPECT_TRUE(file.said(c.told)) << c.name;
    EXPECT_TRUE(file.said("; the rest of the page not read (content incomplete from page 2)"))
        << c.name;
    EXPECT_FALSE(file.said("Unclosed")) << c.name;
  }
}

TEST(GraphicsParser, FormsThatDrawThemselvesStop) {
  const std::string resources = "/Resources << /XObject << /Fm0 10 0 R /Fm1 11 0 R >> >>";
  const std::vector<Extra> forms = {
      {10, "/Subtype /Form /BBox [0 0 1 1]", "0 g 0 0 m 1 1 l f /Fm1 Do"},
      {11, "/Subtype /Form /BBox [0 0 1 1]", "/Fm0 Do"}};
  const Loaded file(onePage("/Fm0 Do", resources, forms));
  const XDocument doc = file.interpreted();
  // The page runs Fm0, which fills once and calls Fm1. Fm1 asks for Fm0 again while it is still
  // running, and that call is refused. Without the check, the two would call each other until some
  // other limit was met.
  EXPECT_EQ(doc.pages[0].paths.size(), 1u);
  EXPECT_TRUE(file.said("form 10 0 R draws itself (form recursion)"));

  // The first form left out is told past the message cap, and the view is
  // marked incomplete; the rest is drawn.
  EXPECT_EQ(doc.contentIncompleteFrom, 0u);
}

TEST(GraphicsParser, TheStateAndFormLimitsDecideHowDeepFormsGo) {
  std::vector<Extra> chain;  // twenty forms, each wrapping the next in q ... Q
  for (int i = 0; i < 20; ++i) {
    const std::string next =
        i < 19 ? "q /F" + std::to_string(i + 1) + " Do Q" : "0 G 0 0 m 1 1 l S";
    // Form i is object 10 + i and names the next as object 11 + i. The last one also names a form
    // that does not exist, but it draws a line and never asks for it.
    chain.push_back({10 + i,
                     "/Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /F" +
                         std::to_string(i + 1) + " " + std::to_string(11 + i) + " 0 R >> >>",
                     next});
  }
  const std::string resources = "/Resources << /XObject << /F0 10 0 R >> >>";
  std::string saves, restores, warnings;
  for (int i = 0; i < 40; ++i) saves += "q ", restores += "Q ";
  // Enough warnings to fill the message cap, so the message about the form left out has to get
  // past it.
  for (int i = 0; i < 120; ++i) warnings += "/GS9 gs ";
  struct Case {
    const char* name;
    std::string content;
    // Form depth and saved states are limited separately. Forty saved states around twenty forms
    // that each save another are still drawn under a form limit of 32.
    int formLimit;
    std::size_t paths;
    bool leftOut;
  } cases[] = {
      {"inside 40 saved states", saves + "/F0 Do " + restores, 32, 1, false},
      {"twenty forms, each inside a saved state", "q /F0 Do Q", 32, 1, false},
      {"past the form limit", warnings + "q /F0 Do Q 0 G 0 0 m 1 1 l S", 5, 1, true},
  };
  for (const auto& c : cases) {
    ReaderLimits limits;
    limits.maxFormDepth = c.formLimit;
    const Loaded file(onePage(c.content, resources, chain), limits);
    const XDocument doc = file.interpreted();
    EXPECT_EQ(doc.pages[0].paths.size(), c.paths) << c.name;
    EXPECT_EQ(doc.contentIncompleteFrom.has_value(), c.leftOut) << c.name;
    // With a limit of 5, objects 10 to 14 run and 15 is the sixth. The page's own line after the
    // form is still drawn, which gives the one path expected.
    EXPECT_EQ(file.said("forms nested deeper than 5 (form limit); 15 0 R not drawn (content "
                        "incomplete from page 1)"),
              c.leftOut)
        << c.name;
    EXPECT_FALSE(file.said("Unclosed")) << c.name;
  }
}

TEST(GraphicsParser, BleedBoxKeepsPathsThatReachIntoIt) {
  // The paths' points are in the page frame (y from the top), as stored.
  const Loaded file(onePage("0 G 10 832 m 20 832 l S 500 100 m 600 100 l S 90 750 m 200 200 l S",
                            "/BleedBox [0 0 100 100]"));
  // The second line starts at x = 500 and never comes near the box, so it is dropped. The third
  // starts inside, at (90, 842 - 750 = 92), and leaves the box; it is kept whole and not clipped.
  EXPECT_EQ(pathTexts(file.interpreted().pages[0]),
            (std::vector<std::string>{"_gray(0), null, M 10.0 10.0 L 20.0 10.0",
                                      "_gray(0), null, M 90.0 92.0 L 200.0 642.0"}));
}

TEST(SvgPathGenerator, TextAndContainment) {
  // The scale of 2 is applied when the text is made: the move to (10, 20) prints as 20.0 40.0.
  GraphicsPath p(nullptr, nullptr, 2);
  p.opMoveTo({10, 20});
  EXPECT_TRUE(p.onlyMove);
  p.opClose();
  EXPECT_EQ(p.toSvgString(), "M 20.0 40.0") << "a close after a lone move is dropped";
  p.opLineTo({30, 40});
  p.opCurveTo({1, 2}, {3, 4}, {5, 6});
  p.opClose();
  // A second close in a row is kept and prints as another Z. The page tests expect this for a
  // rectangle that is then filled.
  p.opClose();
  EXPECT_EQ(p.toSvgString(), "M 20.0 40.0 L 60.0 80.0 C 2.0 4.0, 6.0 8.0 10.0 12.0 Z Z");
  EXPECT_EQ(p.toString(), "null, null, M 20.0 40.0 L 60.0 80.0 C 2.0 4.0, 6.0 8.0 10.0 12.0 Z Z");
  // Of the points given, just the control point (1, 2) lies in this rectangle, so the path need
  // not fit inside it. The test uses unscaled points: scaled to (2, 4), it would be outside.
  EXPECT_TRUE(p.isContainedIn(PRect(0, 0, 2, 2)));
  EXPECT_FALSE(p.isContainedIn(PRect(100, 100, 5, 5)));
  GraphicsPath nan(nullptr, nullptr, 1);
  nan.opMoveTo({std::nan(""), 1});
  // Comparisons with NaN are false, so a path with such a point is not contained even in a huge
  // rectangle.
  EXPECT_FALSE(nan.isContainedIn(PRect(-1e9, -1e9, 2e9, 2e9)));
  // A path without points is contained nowhere, and it still has a text form, so it can be printed
  // in a message.
  EXPECT_FALSE(GraphicsPath(nullptr, nullptr, 1).isContainedIn(PRect(0, 0, 1, 1)));
  EXPECT_EQ(GraphicsPath(nullptr, nullptr, 1).toString(), "null, null, <empty>");
}

}  // namespace
}  // namespace rur_eridu
