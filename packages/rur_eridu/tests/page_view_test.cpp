/*
 * Builds PDF files in memory, reads them, and checks the boxes, rotations, statuses and warnings
 * that come back. Two routes are exercised: the light page list, through readPageInfo or
 * readPages, and the full view that XExtractor builds. Tests that need only the result call
 * infoOf; those that look at the object table or the messages keep the objecter themselves or use
 * a Loaded. Where both routes run over one objecter the list comes first, because the view leaves
 * page values in the table and would spoil the counts taken after the list. The small document
 * builders between the tests fix the object numbers that later assertions and warning texts rely
 * on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content_fixtures.h"
#include "hostile_tables.h"
#include "page_list.h"
#include "pdf_fixture_builder.h"
#include "pdf_fixtures.h"
#include "rur_eridu/p_rect.h"
#include "rur_eridu/page_info.h"
#include "rur_eridu/ref_splitter.h"
#include "rur_eridu/x_document.h"
#include "test_folder.h"

namespace rur_eridu {
namespace {

// The span only borrows the string's bytes. A temporary passed here lives until the whole calling
// expression ends, which covers the read.
PageInfoResult infoOf(const std::string& pdf) {
  return readPageInfo(std::span(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()));
}

// A plain string literal picks this overload, so it is taken as the name of a fixture. Text meant
// as the file's own bytes has to be wrapped in std::string first, as TypedFailures does.
PageInfoResult infoOf(const char* fixture) { return infoOf(pdf_fixtures::fixture(fixture)); }

// The text gives two corners while PRect holds a corner and a size: "10 20 110 220" becomes x 10,
// y 20, width 110 - 10 = 100 and height 220 - 20 = 200. The corners are not put in order, so "100
// 100 0 0" keeps its negative size. A fifth number is ignored, and a double space does not count
// as an empty number.
TEST(PRect, FromString) {
  struct Case {
    const char* text;
    PRect rect;
  } cases[] = {
      {"0 0 595.28 841.89", {0, 0, 595.28, 841.89}}, {"10 20 110 220", {10, 20, 100, 200}},
      {"0 0 612 792 99", {0, 0, 612, 792}},          {"0  0 612 792", {0, 0, 612, 792}},
      {"100 100 0 0", {100, 100, -100, -100}},
  };
  for (const auto& c : cases) EXPECT_EQ(PRect::fromString(c.text), c.rect) << c.text;
  // Three parts give out_of_range, while four parts with one that is not finite give
  // invalid_argument. Neither type derives from the other, so swapping them fails the test.
  EXPECT_THROW(PRect::fromString("5 0 R"), std::out_of_range);
  EXPECT_THROW(PRect::fromString("0 0 Infinity 5"), std::invalid_argument);
  EXPECT_EQ(PRect(0, 0, 595, 842).toString(), "PRect(0.0, 0.0, 595.0, 842.0)");
}

// A quarter turn takes the point (x, y) to (-y, x), and the result is given again by its lower
// left corner with a positive size. For 90 the far corner (595, 842) lands on (-842, 595), hence x
// -842, width 842 and height 595.
TEST(PRect, Rotated) {
  const PRect r(0, 0, 595, 842);
  EXPECT_EQ(r.rotated(0), r);
  EXPECT_EQ(r.rotated(90), PRect(-842, 0, 842, 595));
  EXPECT_EQ(r.rotated(180), PRect(-595, -842, 595, 842));
  EXPECT_EQ(r.rotated(270), PRect(0, -595, 842, 595));
  // A try block rather than EXPECT_THROW, because the message is checked too. FAIL is reached only
  // when nothing is thrown.
  try {
    r.rotated(45);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("Only 0, 90, 180, and 270 are supported."),
              std::string::npos);
  }
  EXPECT_TRUE(PRect(0, 0, 0, 10).isEmpty());
  // A NaN width keeps the rectangle from counting as empty even though its height is 0, so a test
  // written as width <= 0 || height <= 0 would fail here.
  EXPECT_FALSE(PRect(0, 0, NAN, 0).isEmpty());
}

TEST(RefSplitterAndPPoint, Texts) {
  EXPECT_EQ(RefSplitter::toRefIds("4 0 R 5 0 R"), (std::vector<std::string>{"4 0 R", "5 0 R"}));
  EXPECT_TRUE(RefSplitter::toRefIds("null").empty());
  EXPECT_TRUE(RefSplitter::isRefId("4 0 R"));
  // Only single spaces make a reference id; the second space before R is enough to refuse it.
  EXPECT_FALSE(RefSplitter::isRefId("4 0  R"));
  EXPECT_FALSE(RefSplitter::isRefId("/Name"));
  EXPECT_EQ(PPoint::fromString("3,4"), PPoint(3, 4));
  // A lone number fills both coordinates.
  EXPECT_EQ(PPoint::fromString("7"), PPoint(7, 7));
  EXPECT_EQ(PPoint::fromString(""), PPoint(0, 0));
  EXPECT_EQ(PPoint(1, 2) + PPoint(3, 4), PPoint(4, 6));
  EXPECT_EQ(PPoint(1, 2) * 2, PPoint(2, 4));
}

// The root's kids are page 3, node 4 and page 7, and node 4 holds pages 5 and 6, so document order
// is depth first: 3, 5, 6, 7. Giving each page its own width makes the order readable from the
// boxes. A page that wrongly took the root's box would show up as width 1.
TEST(XDocument, PagesInDocumentOrderThroughNestedNodes) {
  pdf_fixtures::PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 7 0 R] /Count 4 /MediaBox [0 0 1 1] >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
  b.object(4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R] /Count 2 >>");
  b.object(5, "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 20 20] >>");
  b.object(6, "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 30 30] >>");
  b.object(7, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 40] >>");
  b.classicXref("/Size 8 /Root 1 0 R");
  const PageInfoResult r = infoOf(b.bytes());
  // An assertion that ends the test, since the loop below dereferences media without asking
  // whether it is there.
  ASSERT_TRUE(r.ok()) << r.message;
  std::vector<double> widths;
  for (const auto& p : r.pages) widths.push_back(p.media->urx);
  EXPECT_EQ(widths, (std::vector<double>{10, 20, 30, 40}));
}

TEST(XDocument, InheritsMediaCropRotateAndResources) {
  const std::string pdf = pdf_fixtures::fixture("inherited");
  // Bytes, tokenizer and objecter are built each from the one before. As locals they are destroyed
  // in reverse order, so none of them outlives what it was built from.
  Byter bytes(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size());
  PDFTokenizer tokenizer(bytes);
  ReaderOptions quiet;
  quiet.sink = ReaderDiagnostics::quiet();
  PDFObjecter objecter(0, tokenizer, false, quiet);
  const XDocument doc = XExtractor(objecter).extract();
  ASSERT_EQ(doc.pages.size(), 3u);
  EXPECT_EQ(doc.pages[0].mediabox, PRect(0, 0, 612, 792));
  EXPECT_EQ(doc.pages[0].rotate, 90);
  EXPECT_NE(doc.pages[0].resources, nullptr);
  EXPECT_FALSE(doc.pages[0].has(XPage::crop));
  // An own value of 0 has to count as present. Treating 0 as "not set" would let the parent's
  // rotation through.
  EXPECT_EQ(doc.pages[1].rotate, 0) << "own /Rotate beats the parent's";
  EXPECT_EQ(doc.pages[1].cropbox, PRect(10, 10, 590, 770));
  EXPECT_EQ(doc.pages[2].mediabox, PRect(0, 0, 400, 400)) << "own box beats the parent's";
  EXPECT_EQ(doc.pages[2].rotate, 90);
  EXPECT_EQ(doc.pages[2].toString(), "XPage(6 0 R)");
}

TEST(XDocument, IndirectBoxesRotateUserUnitAndKids) {
  const PageInfoResult r = infoOf("indirect-boxes");
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_EQ(r.pages.size(), 1u);
  // PageBox holds two corners, unlike PRect with its corner and size, so 500 and 700 here are the
  // upper right corner.
  EXPECT_EQ(r.pages[0].media, (PageBox{0, 0, 500, 700}));
  EXPECT_EQ(r.pages[0].trim, (PageBox{10, 10, 200, 300}));
  EXPECT_EQ(r.pages[0].rotate, 180);
  EXPECT_DOUBLE_EQ(r.pages[0].userUnit, 2.5);
}

TEST(XDocument, Rotations) {
  const PageInfoResult r = infoOf("rotations");
  ASSERT_TRUE(r.ok()) << r.message;
  // The normalised value lies in 0 to 270. -450 is one full turn and -90, and -90 + 360 gives 270;
  // 45 is cut down to 0.
  struct Want {
    int raw;
    int normalised;
  } want[] = {{-90, 270}, {360, 0}, {90, 90}, {45, 0}, {-450, 270}};
  // The loop indexes want by page number, so the sizes must agree before it starts.
  ASSERT_EQ(r.pages.size(), std::size(want));
  for (std::size_t i = 0; i < r.pages.size(); ++i) {
    EXPECT_EQ(r.pages[i].rotateRaw, want[i].raw) << i;
    EXPECT_EQ(r.pages[i].rotate, want[i].normalised) << i;
  }
  EXPECT_FALSE(r.warnings.empty()) << "45 is reported";
}

// Read the way the rasteriser turns the page: the whole number, truncated to a
// multiple of 90.
TEST(XDocument, RotationsThatAreNoMultipleOf90) {
  // The raw value is the whole number before it is cut to a quarter turn: "269.9" gives 269 and
  // then 180. Cutting goes towards zero, so -135 becomes -90 and then 270, while -45 becomes 0 and
  // not 270. A name, or a number as large as 1e999, reads as 0.
  struct Case {
    const char* written;
    int raw;
    int normalised;
  } cases[] = {{"135", 135, 90},    {"-135", -135, 270}, {"100", 100, 90},  {"90.5", 90, 90},
               {"269.9", 269, 180}, {"-45", -45, 0},     {"/Ninety", 0, 0}, {"1e999", 0, 0}};
  // One page per case in the same order, so that page i answers for cases[i].
  std::vector<std::string> entries;
  for (const auto& c : cases) {
    entries.push_back(std::string("/MediaBox [0 0 100 200] /Rotate ") + c.written);
  }
  const PageInfoResult r = infoOf(pdf_fixtures::pagesDocument(entries));
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_EQ(r.pages.size(), std::size(cases));
  for (std::size_t i = 0; i < r.pages.size(); ++i) {
    EXPECT_EQ(r.pages[i].rotateRaw, cases[i].raw) << cases[i].written;
    EXPECT_EQ(r.pages[i].rotate, cases[i].normalised) << cases[i].written;
  }
  // Searches all warnings for a piece of text, so the checks below depend neither on the order of
  // the warnings nor on what surrounds the text.
  const auto mentions = [&](const std::string& text) {
    return std::any_of(r.warnings.begin(), r.warnings.end(),
                       [&](const std::string& w) { return w.find(text) != std::string::npos; });
  };
  // The warning gives both numbers, the one written and the one used in its place.
  EXPECT_TRUE(mentions("/Rotate 135 is no multiple of 90; read as 90"));
  EXPECT_TRUE(mentions("/Rotate -135 is no multiple of 90; read as 270"));
}

// An absent or malformed box is nullopt, while a box whose numbers are all zero is kept as a
// value. Callers can therefore tell "no box" from "empty box".
TEST(XDocument, BoxCombinations) {
  const PageInfoResult r = infoOf("box-combinations");
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_EQ(r.pages.size(), 6u);
  const PageBox trim{10, 10, 602, 782}, bleed{5, 5, 607, 787};
  EXPECT_EQ(r.pages[0].trim, trim);
  EXPECT_EQ(r.pages[0].bleed, bleed);
  EXPECT_EQ(r.pages[1].bleed, std::nullopt);
  EXPECT_EQ(r.pages[2].trim, std::nullopt);
  EXPECT_EQ(r.pages[3].trim, (PageBox{0, 0, 0, 0})) << "an empty box is still a box";
  EXPECT_EQ(r.pages[4].trim, std::nullopt) << "three numbers";
  EXPECT_EQ(r.pages[5].crop, std::nullopt) << "out-of-range number";
  // A bad trim or crop box must leave the media box of the same page untouched.
  for (const auto& p : r.pages) EXPECT_EQ(p.media, (PageBox{0, 0, 612, 792}));
}

// Status and message are checked together, and the message only for containing the text, so
// details around it may change. A cycle in the tree is an error of its own and must end the walk
// rather than loop.
TEST(PageInfo, TypedFailures) {
  struct Case {
    const char* fixture;
    PageInfoStatus status;
    const char* message;
  } cases[] = {
      {"kids-cycle", PageInfoStatus::unreadable, "page tree meets 2 0 R twice"},
      {"encrypted-classic", PageInfoStatus::encrypted, "the file needs a password"},
      {"encrypted-xref-stream", PageInfoStatus::encrypted, "the file needs a password"},
      {"no-pages", PageInfoStatus::noPages, "no pages found in the file"},
  };
  for (const auto& c : cases) {
    const PageInfoResult r = infoOf(c.fixture);
    EXPECT_EQ(r.status, c.status) << c.fixture;
    EXPECT_NE(r.message.find(c.message), std::string::npos) << c.fixture << ": " << r.message;
    // A failed read gives no partial list: the pages are empty whatever had been found by then.
    EXPECT_TRUE(r.pages.empty());
  }
  // Given a std::string, readPageInfo takes it as a path; the bytes of a file go in as a span. A
  // file that cannot be opened is unreadable.
  const PageInfoResult missing = readPageInfo(std::string("/nonexistent/file.pdf"));
  EXPECT_EQ(missing.status, PageInfoStatus::unreadable);
  EXPECT_NE(missing.message.find("could not be read"), std::string::npos);
  // Bytes that hold no PDF structure count as a file without pages, not as an unreadable one. The
  // std::string wrapper keeps the literal from being looked up as a fixture name.
  EXPECT_EQ(infoOf(std::string("not a pdf at all")).status, PageInfoStatus::noPages);
  EXPECT_STREQ(toString(PageInfoStatus::noPages), "noPages");
}

// The tree is one chain of 400 nodes with a single page at its end. The reader must give up at its
// depth limit with a message. If that limit is ever raised past 400, the depth here has to grow
// with it.
TEST(PageInfo, DeepPageTreeIsALimitNotACrash) {
  pdf_fixtures::PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  const int depth = 400;
  // Node i names i + 1 as its only kid, so nodes 2 to 401 form the chain and node 401 leads to the
  // page, object 402.
  for (int i = 2; i < 2 + depth; ++i) {
    b.object(i, "<< /Type /Pages /Kids [" + std::to_string(i + 1) + " 0 R] /Count 1 >>");
  }
  b.object(2 + depth, "<< /Type /Page /MediaBox [0 0 1 1] >>");
  const PageInfoResult r = infoOf(b.bytes());
  EXPECT_EQ(r.status, PageInfoStatus::unreadable);
  EXPECT_NE(r.message.find("page tree deeper than"), std::string::npos) << r.message;
}

// A value's text cut to a length is the whole text's beginning, whatever the
// value holds where the cut falls.
TEST(PdfValue, TextCutToALengthIsTheBeginningOfTheWhole) {
  // A name followed by 100,000 one-digit numbers, about 200,000 characters as text, so the fixed
  // cuts fall far before its end.
  PdfValue longArray = PdfValue::makeArray();
  longArray.push(PdfValue::makeName("x"));
  for (int i = 0; i < 100000; ++i) longArray.push(PdfValue::makeInt(i % 10));
  PdfValue nested = PdfValue::makeArray();
  nested.push(PdfValue::makeString("", false));
  PdfValue inner = PdfValue::makeArray();
  // The real is given both as a number and as written; the text expected below is the written
  // "1.50", not 1.5.
  inner.push(PdfValue::makeReal(1.5, "1.50"));
  // Runs of white space inside a string, the line break included, come out as one space: "a b c".
  inner.push(PdfValue::makeString("a  b\n c", false));
  nested.push(inner);
  nested.push(PdfValue::makeString("", false));
  nested.push(PdfValue::makeRef({12, 0}));
  PdfValue dict = PdfValue::makeDict();
  dict.set("Kids", nested);
  dict.set("Hex", PdfValue::makeString("\x01\xAB", true));
  dict.set("On", PdfValue::makeBool(true));
  PdfValue inArray = PdfValue::makeArray();
  inArray.push(dict);
  inArray.push(PdfValue());
  // The expected texts pin the separators exactly: nothing in front of 1.50, but two spaces before
  // 12 0 R. Trimming or collapsing spaces while joining would break them. A hex string is shown as
  // its bytes, "< 01AB >".
  struct Case {
    const char* name;
    const PdfValue& value;
    std::string whole;
  } cases[] = {
      {"long array", longArray, ""},
      {"nested arrays", nested, "1.50 a b c  12 0 R"},
      {"dictionary", dict, "{/Kids: 1.50 a b c  12 0 R, /Hex: < 01AB >, /On: true}"},
      {"dictionary in an array", inArray,
       "{/Kids: 1.50 a b c  12 0 R, /Hex: < 01AB >, /On: true} null"},
  };
  for (const auto& c : cases) {
    const std::string whole = c.value.scalarText();
    // The long array lists no expected text; for it only the cuts are compared with its own full
    // text.
    if (!c.whole.empty()) {
      EXPECT_EQ(whole, c.whole) << c.name;
    }
    // A cut of 0 must give no text and not mean "no limit". The last two cuts sit exactly at the
    // end and one past it, where substr also returns the whole.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{21},
                            std::size_t{300}, whole.size(), whole.size() + 1}) {
      EXPECT_EQ(c.value.scalarText(cut), whole.substr(0, cut)) << c.name << " cut at " << cut;
    }
  }
  // The nine characters end with the separator after 2, which stays: a cut does not tidy up its
  // end.
  EXPECT_EQ(longArray.scalarText(9), "/x 0 1 2 ");
}

// Catalog 1, page tree 2 with `nodeEntries`, object 3 `shared` (a value
// pages may name), then `pages` pages each with `pageEntries`.
std::string sharedValueDocument(int pages, const std::string& nodeEntries,
                                const std::string& pageEntries, const std::string& shared) {
  pdf_fixtures::PdfFixtureBuilder b;
  std::string kids;
  // Page i is object 4 + i, because 1 to 3 are the catalog, the node and the shared value.
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + i) + " 0 R ";
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] " +
                  nodeEntries + " >>");
  b.object(3, shared);
  for (int i = 0; i < pages; ++i) {
    b.object(4 + i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] " + pageEntries + " >>");
  }
  b.classicXref("/Root 1 0 R");
  return b.bytes();
}

// A bad value many pages share is told once, its text cut to the line's
// length; a page's own bad value is told for that page.
TEST(PageInfo, AMalformedValuePagesShareIsToldOnce) {
  // It starts with a name, so it is malformed as a box, and its text is far longer than a message
  // may be.
  std::string big = "[/x";
  for (int i = 0; i < 100000; ++i) big += " 0";
  big += "]";
  const int pages = 150;  // more lines than the message cap lets through
  struct Case {
    const char* name;
    std::string nodeEntries;
    std::string pageEntries;
    std::string shared;
    const char* line;
    // The number of warnings that must contain `line`. It is 0 where the page's own box means the
    // inherited one is not needed. It is 100 in the last case, where the message cap stops the
    // lines of 150 pages that each have a bad box of their own.
    std::size_t lines;
  } cases[] = {
      {"crop box inherited", "/CropBox " + big, "", "null", "malformed /CropBox /x 0 0", 1},
      {"media box inherited, the page's own beats it", "/MediaBox " + big, "", "null",
       "malformed /MediaBox", 0},
      {"one indirect crop box", "", "/CropBox 3 0 R", big, "malformed /CropBox /x 0 0", 1},
      {"indirect, inherited", "/TrimBox 3 0 R", "/BleedBox 3 0 R", big, "malformed /BleedBox", 1},
      {"rotation no number, inherited", "/Rotate /Ninety", "", "null", "/Rotate /Ninety read as 0",
       1},
      {"rotation no multiple of 90, indirect", "", "/Rotate 3 0 R", "45",
       "/Rotate 45 is no multiple of 90; read as 0", 1},
      {"each page its own bad box", "", "/TrimBox [/y 1 2 3]", "null", "malformed /TrimBox", 100},
  };
  for (const auto& c : cases) {
    const PageInfoResult r =
        infoOf(sharedValueDocument(pages, c.nodeEntries, c.pageEntries, c.shared));
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.message;
    ASSERT_EQ(r.pages.size(), static_cast<std::size_t>(pages)) << c.name;
    std::size_t lines = 0;
    for (const std::string& w : r.warnings) {
      // This is what shows that the huge value was cut: a line may exceed the length limit by
      // three characters and no more.
      EXPECT_LE(w.size(), ReaderLimits{}.maxMessageLength + 3) << c.name;
      lines += w.find(c.line) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, c.lines) << c.name;
    // The last page comes after the point where the cap silences further messages, so this also
    // checks that reading goes on without them.
    EXPECT_EQ(r.pages.back().media, (PageBox{0, 0, 100, 100})) << c.name;
  }
}

// The caller's stop ends a read wherever it is, inside one huge value too,
// and says nothing of the file; a stop never asked for reads it whole.
TEST(PageInfo, AStopEndsTheReadWithoutJudgingTheFile) {
  const std::string pages =
      pdf_fixtures::pageTableDocument(3000, pdf_fixtures::PageTableShape::ownContent, 0);
  // With one item this is the twin: the same file apart from the length of the array.
  auto privateArray = [](int items) {
    std::string numbers;
    for (int i = 0; i < items; ++i) numbers += "0 ";
    return pdf_fixtures::pagesDocument(
        {"/MediaBox [0 0 612 792] /PieceInfo << /X << /Private [" + numbers + "] >> >>"});
  };
  const std::string hugeValue = privateArray(100000);
  // The page in an object stream, deflated or not.
  auto inObjectStream = [](bool deflated) {
    // The stream's index says that object 3 starts at offset 0 of the body. /First is the length
    // of that index, 4 bytes, which is where the body begins.
    const std::string header = "3 0 ";
    const std::string text = header + "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>";
    pdf_fixtures::PdfFixtureBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.stream(4,
             "/Type /ObjStm /N 1 /First " + std::to_string(header.size()) +
                 (deflated ? " /Filter /FlateDecode" : ""),
             deflated ? pdf_fixtures::deflate(text) : text);
    // Object 3 exists only inside stream 4, and a classic table cannot point into an object
    // stream. The reader finds the page only by reading the stream.
    b.classicXref("/Size 5 /Root 1 0 R");
    return b.bytes();
  };
  const std::string deflatedStream = inObjectStream(true);
  // Beside the page: an object stream of 20,000 entries, all one number or
  // each its own (the twin), with no filter.
  auto withRecords = [](bool repeated) {
    std::string header;
    // The numbers run from 10000 to at most 29999, five digits in both variants, so the two
    // indexes have equal length and the files differ only in whether the numbers repeat.
    for (int i = 0; i < 20000; ++i) header += std::to_string(repeated ? 10000 : 10000 + i) + " 0 ";
    pdf_fixtures::PdfFixtureBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    // All 20,000 entries have offset 0 and so share the single value "0" behind the index.
    b.stream(4, "/Type /ObjStm /N 20000 /First " + std::to_string(header.size()), header + "0");
    b.classicXref("/Size 5 /Root 1 0 R");
    return b.bytes();
  };
  const std::string repeats = withRecords(true);
  // Beside a sound table: a cross-reference stream of 20,000 free rows, all
  // read or, in the twin, all but the first past its /Index.
  auto withRows = [](int read) {
    pdf_fixtures::PdfFixtureBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    // With /W [1 0 0] a row is one byte, so 20,000 bytes are 20,000 rows. /Index [0 1] leaves only
    // the first to be read, although the stream stays the same size.
    b.stream(4, "/Type /XRef /W [1 0 0] /Index [0 " + std::to_string(read) + "] /Size 20000",
             std::string(20000, '\0'));
    b.classicXref("/Size 5 /Root 1 0 R");
    return b.bytes();
  };
  const std::string rows = withRows(20000);
  auto spanOf = [](const std::string& pdf) {
    return std::span(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size());
  };
  const std::size_t whole = readPageInfo(spanOf(pages)).pages.size();
  ASSERT_EQ(whole, 3000u);
  // A twin file asks as often outside the work named: a stop after those
  // asks is one asked during that work.
  auto asksOf = [&](const std::string& pdf) {
    // Counts how often the reader asks whether to stop, while answering no, so the read must still
    // finish well.
    int asks = 0;
    EXPECT_TRUE(readPageInfo(spanOf(pdf), [&] {
                  ++asks;
                  return false;
                }).ok());
    return asks;
  };
  const int asksOutsideTheValue = asksOf(privateArray(1));
  const int asksOutsideTheDecoding = asksOf(inObjectStream(false));
  const int asksOutsideTheRepeats = asksOf(withRecords(false));
  const int asksOutsideTheRows = asksOf(withRows(1));
  struct Case {
    std::string name;
    // Points at strings declared outside the table, so they must neither move nor be destroyed
    // before the loop below has run.
    const std::string* pdf;
    int askedBeforeStop;  // -1: never stops
    PageInfoStatus status;
    std::size_t pages;
  };
  std::vector<Case> cases = {
      {"while the object table is built", &pages, 0, PageInfoStatus::stopped, 0},
      {"in the page walk", &pages, 100, PageInfoStatus::stopped, 0},
      {"inside one huge value", &hugeValue, asksOutsideTheValue, PageInfoStatus::stopped, 0},
      {"while a stream is decoded", &deflatedStream, asksOutsideTheDecoding,
       PageInfoStatus::stopped, 0},
      {"while repeats are settled", &repeats, asksOutsideTheRepeats, PageInfoStatus::stopped, 0},
      {"in the cross-reference rows", &rows, asksOutsideTheRows, PageInfoStatus::stopped, 0},
      {"never", &pages, -1, PageInfoStatus::ok, whole},
  };
  // Inside each decoder, last after two FlateDecodes in an object stream
  // (a last FlateDecode hands its pieces on): a stream of a few times the
  // few MB between asks, beside a twin too small to be asked inside.
  std::vector<std::string> decoded;
  const std::vector<pdf_fixtures::LastFilter> lasts = pdf_fixtures::allLastFilters();
  // The cases keep the address of decoded.back(). Without room reserved for all of them, a later
  // push_back could move the strings and leave those pointers dangling.
  decoded.reserve(lasts.size());
  for (const auto last : lasts) {
    // The file built with 20 is the one that gets stopped; the one built with 1000 is its small
    // twin and only supplies the number of asks.
    decoded.push_back(
        pdf_fixtures::decoderMatrixDocument(last, pdf_fixtures::Holder::objectStream, 20));
    const int asksOutside =
        asksOf(pdf_fixtures::decoderMatrixDocument(last, pdf_fixtures::Holder::objectStream, 1000));
    cases.push_back({std::string("inside ") + pdf_fixtures::lastFilterName(last), &decoded.back(),
                     asksOutside, PageInfoStatus::stopped, 0});
  }
  for (const auto& c : cases) {
    int asked = 0;
    // With askedBeforeStop at 2, the first two asks answer no and the third answers yes. With -1
    // the comparison ends early, so asked stays 0 and the read is not stopped.
    const PageInfoResult r = readPageInfo(
        spanOf(*c.pdf), [&] { return c.askedBeforeStop >= 0 && asked++ >= c.askedBeforeStop; });
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.pages.size(), c.pages) << c.name;
    if (c.status == PageInfoStatus::stopped) {
      EXPECT_TRUE(r.message.empty()) << c.name;
      EXPECT_TRUE(r.warnings.empty()) << c.name;
      // If the larger file asked no more often than its twin, asked would only equal the count.
      // Exceeding it shows that the stop came inside the extra work.
      EXPECT_GT(asked, c.askedBeforeStop) << c.name;
    }
  }
  EXPECT_STREQ(toString(PageInfoStatus::stopped), "stopped");
}

// A string, name or number past the value limit directly in a page costs
// only itself: it reads as null, told once, and the page keeps its boxes.
TEST(PageInfo, AValuePastTheLimitInAPageCostsOnlyItself) {
  ReaderLimits limits;
  limits.maxValueBytes = 4096;
  const std::string letters(5000, 'a');
  // A literal string, a hex string, a name and a real, each written with over 5000 characters. The
  // 5000 hex digits stand for only 2500 bytes, below the limit of 4096, so what is measured is the
  // value as written.
  const std::string values[] = {"(" + letters + ")", "<" + std::string(5000, 'A') + ">",
                                "/" + letters, "0." + std::string(5000, '1')};
  for (const std::string& value : values) {
    // /TrimBox stands behind the oversized value on purpose: it is found only if reading resumes
    // exactly where that value ends.
    const std::string pdf = pdf_fixtures::pagesDocument(
        {"/MediaBox [0 0 612 792] /X " + value + " /TrimBox [10 10 602 782]"});
    const Loaded file(pdf, limits);
    const std::vector<PageInfo> list =
        readPages(XExtractor(*file.objecter).catalog(), *file.objecter);
    ASSERT_EQ(list.size(), 1u) << value.substr(0, 2);
    EXPECT_EQ(list[0].media, (PageBox{0, 0, 612, 792})) << value.substr(0, 2);
    EXPECT_EQ(list[0].trim, (PageBox{10, 10, 602, 782})) << value.substr(0, 2);
    // Comparing the whole list demands exactly one message, so a second complaint about the same
    // value fails too.
    EXPECT_EQ(file.messages, std::vector<std::string>{"object 3 0 R: /X holds a value larger than "
                                                      "4096 bytes; "
                                                      "that value read as null"})
        << value.substr(0, 2);
  }
}

// An unused private entry nested past the limit costs only itself: the page
// keeps its boxes and one warning names the entry.
TEST(PageInfo, PageWithAnOverDeepPrivateEntryKeepsItsBoxes) {
  // The brackets balance, so the entry has a definite end and the /TrimBox after it can still be
  // read.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  const std::string pdf = pdf_fixtures::pagesDocument(
      {"/MediaBox [0 0 612 792] /PieceInfo << /X " + deep + " >> /TrimBox [10 10 602 782]",
       "/MediaBox [0 0 200 300]"});
  const PageInfoResult r = infoOf(pdf);
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_EQ(r.pages.size(), 2u);
  EXPECT_EQ(r.pages[0].media, (PageBox{0, 0, 612, 792}));
  EXPECT_EQ(r.pages[0].trim, (PageBox{10, 10, 602, 782}));
  EXPECT_EQ(r.pages[1].media, (PageBox{0, 0, 200, 300}));
  ASSERT_EQ(r.warnings.size(), 1u);
  // The warning gives the path to the entry, /PieceInfo /X, and not just the page's own key.
  EXPECT_EQ(r.warnings[0], "object 3 0 R: /PieceInfo /X holds a value nested deeper than " +
                               std::to_string(ReaderLimits{}.maxDepth) +
                               "; that value read as null");
}

// Counts the objects in the table that hold a parsed value at this moment. The tests below use it
// to see what a read leaves behind.
std::size_t valuesHeld(const PDFObjecter& objecter) {
  std::size_t held = 0;
  objecter.forEachObject([&](const PDFObject& o) { held += o.holdsValue() ? 1 : 0; });
  return held;
}

// The page list keeps no page's value in the table: what it holds afterwards
// is at most the tree's nodes and the catalog, whatever the number of pages;
// the full view (which keeps its pages) holds every page's.
TEST(PageInfo, PageListHoldsNoPageValues) {
  const int pages = 1000, kidsPerNode = 10;
  const std::string pdf = pdf_fixtures::pageTableDocument(
      pages, pdf_fixtures::PageTableShape::sharedContent, kidsPerNode);
  Byter bytes = Byter::borrow(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size());
  PDFTokenizer tokenizer(bytes);
  PDFObjecter objecter(0, tokenizer, false);
  // Values already held after construction are subtracted below, so that only those added by the
  // reads count.
  const std::size_t before = valuesHeld(objecter);
  const PDFObject* catalog = XExtractor(objecter).catalog();
  const std::vector<PageInfo> list = readPages(catalog, objecter);
  ASSERT_EQ(list.size(), static_cast<std::size_t>(pages));
  // 1000 pages in tens make 100 nodes, those make 10 nodes above them, and one root joins these:
  // 111. The catalog is the one more allowed below.
  const std::size_t nodes = pages / kidsPerNode + pages / kidsPerNode / kidsPerNode + 1;
  EXPECT_LE(valuesHeld(objecter) - before, nodes + 1);

  // Extracted only after the list has been measured, since the view keeps its page values in the
  // same table.
  const XDocument view = XExtractor(objecter).extract();
  ASSERT_EQ(view.pages.size(), list.size());
  EXPECT_GE(valuesHeld(objecter) - before, static_cast<std::size_t>(pages));
  // The step is odd, so the sampled pages alternate between even and odd and both rotations are
  // met.
  for (std::size_t i = 0; i < list.size(); i += 97) {
    const XPage& page = view.pages[i];
    EXPECT_EQ(list[i].media,
              (PageBox{page.mediabox.x, page.mediabox.y, page.mediabox.x + page.mediabox.width,
                       page.mediabox.y + page.mediabox.height}));
    EXPECT_EQ(list[i].trim.has_value(), page.has(XPage::trim));
    EXPECT_EQ(list[i].rotate, i % 2 ? 0 : 90);
  }
}

// Pages as a TeX engine writes them: each page its own resources object and
// its content's /Length an object of its own, written before the stream on
// even pages and after it (settled later) on odd ones.
std::string ownObjectsDocument(int pages) {
  pdf_fixtures::PdfFixtureBuilder b;
  const std::string content = "0 G 0 0 m 10 10 l S";
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    // Page i owns four numbers in a row from 10 + 4 * i: the first page has 10 to 13, the second
    // 14 to 17. They stay clear of the catalog and the node, 1 and 2.
    const int page = 10 + 4 * i, stream = page + 1, length = page + 2, resources = page + 3;
    kids += std::to_string(page) + " 0 R ";
    b.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents " +
                       std::to_string(stream) + " 0 R /Resources " + std::to_string(resources) +
                       " 0 R >>");
    if (i % 2 == 0) b.object(length, std::to_string(content.size()));
    b.stream(stream, "", content, std::to_string(length) + " 0 R");
    if (i % 2 == 1) b.object(length, std::to_string(content.size()));
    b.object(resources, "<< /ProcSet [/PDF] /ExtGState << /G0 << /LW 1 >> >> >>");
  }
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Count " + std::to_string(pages) + " /Kids [" + kids + "] >>");
  b.classicXref("/Root 1 0 R");
  return b.bytes();
}

// After the page list the table holds none of the values read for it: not
// the pages', not their content streams' dictionaries (read at the scan for
// their length alone) or length objects, not the resources the boxes do not
// need, not the tree's nodes; only the catalog and a cross-reference stream
// the table was read from, whatever the number of pages. The view read afterwards still finds every
// page as the list does, and its content.
TEST(PageInfo, PageListLeavesNoValuesHeld) {
  using pdf_fixtures::pageTableDocument;
  using pdf_fixtures::PageTableShape;
  const int pages = 300;
  struct Case {
    const char* name;
    std::string pdf;
    // Paths the view must find on a page. ownObjectsDocument strokes one line per page, so content
    // lost through an unsettled length would show here.
    std::size_t pathsAPage;
  } cases[] = {
      {"own content, nodes of 10", pageTableDocument(pages, PageTableShape::ownContent, 10), 0},
      {"own content, one flat node", pageTableDocument(pages, PageTableShape::ownContent, 0), 0},
      {"shared content, objects in streams, nodes of 10",
       pageTableDocument(pages, PageTableShape::sharedContent, 10), 0},
      {"own resources and length objects", ownObjectsDocument(pages), 1},
  };
  for (const auto& c : cases) {
    const Loaded file(c.pdf);
    const PDFObjecter& objecter = *file.objecter;
    const std::vector<PageInfo> list = readPages(XExtractor(objecter).catalog(), objecter);
    ASSERT_EQ(list.size(), static_cast<std::size_t>(pages)) << c.name;
    // An absolute count with nothing subtracted, unlike the test above: even values read while the
    // table was built must be gone by now.
    EXPECT_LE(valuesHeld(objecter), 2u) << c.name;

    const XDocument view = file.interpreted();
    ASSERT_EQ(view.pages.size(), list.size()) << c.name;
    for (std::size_t i = 0; i < list.size(); i += 37) {
      const PRect& m = view.pages[i].mediabox;
      EXPECT_EQ(list[i].media, (PageBox{m.x, m.y, m.x + m.width, m.y + m.height})) << c.name;
      // The list gives the normalised rotation, so the view's value has to be normalised as well
      // before the two can be compared.
      EXPECT_EQ(list[i].rotate, view.pages[i].normalizedRotate()) << c.name;
      EXPECT_EQ(view.pages[i].paths.size(), c.pathsAPage) << c.name << ", page " << i;
    }
    // The text behind << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(file.messages.empty()) << c.name << ": " << file.messages.front();
  }
}

// /Pages nodes released once their kids are read keep the told-once rule
// exact: each node's own bad inherited box is told once, for its first page,
// in the list as in the view.
TEST(PageInfo, EachNodesBadInheritedBoxIsToldOnce) {
  const int nodes = 40, kidsPerNode = 3;
  pdf_fixtures::PdfFixtureBuilder b;
  std::string nodeKids;
  for (int n = 0; n < nodes; ++n) {
    // A node is followed directly by its three pages: node 0 is object 3 with pages 4 to 6, and
    // node 1 is object 7.
    const int node = 3 + n * (kidsPerNode + 1);
    nodeKids += std::to_string(node) + " 0 R ";
    std::string kids;
    for (int k = 1; k <= kidsPerNode; ++k) kids += std::to_string(node + k) + " 0 R ";
    // The name in the box carries the node's number, so a warning shows which node's box it is
    // about.
    b.object(node, "<< /Type /Pages /Parent 2 0 R /Count " + std::to_string(kidsPerNode) +
                       " /CropBox [/n" + std::to_string(n) + " 0 0 1] /Kids [" + kids + "] >>");
    for (int k = 1; k <= kidsPerNode; ++k) {
      b.object(node + k, "<< /Type /Page /Parent " + std::to_string(node) +
                             " 0 R /MediaBox [0 0 100 100] >>");
    }
  }
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Count " + std::to_string(nodes * kidsPerNode) + " /Kids [" +
                  nodeKids + "] >>");
  b.classicXref("/Root 1 0 R");
  ReaderLimits roomy;
  // Room for 400 messages. Even if every one of the 120 pages complained in both reads, that would
  // be 240, so the cap cannot hide repeated lines.
  roomy.maxMessages = 10 * nodes;
  const Loaded file(b.bytes(), roomy);
  const std::vector<PageInfo> list =
      readPages(XExtractor(*file.objecter).catalog(), *file.objecter);
  ASSERT_EQ(list.size(), static_cast<std::size_t>(nodes * kidsPerNode));
  // A copy, because the second read adds to the same message list. The part after this length is
  // what the view said.
  const std::vector<std::string> fromList = file.messages;
  const XDocument view = file.pages();
  ASSERT_EQ(view.pages.size(), list.size());
  const std::vector<std::string> fromView(file.messages.begin() + fromList.size(),
                                          file.messages.end());
  // Told once holds for one read: the view reports the same 40 lines again, in the same order.
  for (const auto* lines : {&fromList, &fromView}) {
    ASSERT_EQ(lines->size(), static_cast<std::size_t>(nodes));
    for (int n = 0; n < nodes; ++n) {
      // The warning names the first page under the node, which is the node's number plus 1: 4 for
      // node 0, 8 for node 1.
      const int firstPage = 3 + n * (kidsPerNode + 1) + 1;
      EXPECT_EQ((*lines)[static_cast<std::size_t>(n)], "page " + std::to_string(firstPage) +
                                                           " 0 R: malformed /CropBox /n" +
                                                           std::to_string(n) + " 0 0 1 ignored");
    }
  }
}

// A stream's dictionary, read at the scan and again when the stream is
// used, gives its filter then and has its problems told once.
TEST(PageInfo, AStreamDictionaryReadAgainIsNotToldAgain) {
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  std::string hex;
  // Unsigned, so that the shift and the mask give an index from 0 to 15 for any byte. '0' is 0x30
  // and becomes "30".
  for (const unsigned char ch : std::string("0 G 0 0 m 100 100 l S")) {
    hex += "0123456789ABCDEF"[ch >> 4];
    hex += "0123456789ABCDEF"[ch & 15];
  }
  // The ">" is the end-of-data mark of ASCIIHexDecode. The over-deep entry sits in the same
  // dictionary as the filter, so both are met whenever it is read.
  const Loaded file(
      onePage(hex + ">", "", {}, "/Filter /ASCIIHexDecode /PieceInfo << /X " + deep + " >>"));
  const XDocument view = file.interpreted();
  ASSERT_EQ(view.pages.size(), 1u);
  // The line is drawn only if the content was decoded, which shows that the filter was still known
  // when the stream was used.
  EXPECT_EQ(view.pages[0].paths.size(), 1u);
  const auto told = std::count_if(file.messages.begin(), file.messages.end(), [](const auto& m) {
    return m.find("nested deeper than") != std::string::npos;
  });
  // Exactly one: 0 would mean that the deep entry went unnoticed, and 2 that the second read
  // reported it again.
  EXPECT_EQ(told, 1) << ::testing::PrintToString(file.messages);
}

// Two pages under a classic section written by hand, so that an entry, the
// startxref or the declared page count can be made wrong.
std::string twoPageFile(int declaredPages, std::int64_t entryShift, std::int64_t startxrefShift,
                        std::int64_t everyEntryShift = 0) {
  pdf_fixtures::PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2,
           "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count " + std::to_string(declaredPages) + " >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
  b.object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
  // Taken before the table is appended, so this is the offset at which "xref" will stand.
  const std::int64_t at = b.size();
  // Object 0 heads the list of free entries with generation 65535. An entry must be exactly 20
  // bytes, which is why a space stands before the line end.
  std::string x = "xref\n0 5\n0000000000 65535 f \n";
  char line[64];
  for (int n = 1; n <= 4; ++n) {
    // entryShift moves only object 3, while everyEntryShift moves all four. The cast matches %lld,
    // since std::int64_t need not be long long.
    std::snprintf(
        line, sizeof line, "%010lld 00000 n \n",
        static_cast<long long>(b.offsetOf(n) + everyEntryShift + (n == 3 ? entryShift : 0)));
    x += line;
  }
  b.raw(x + "trailer\n<< /Size 5 /Root 1 0 R >>\n");
  b.startxref(at + startxrefShift);
  return b.bytes();
}

TEST(PageInfo, RepairsAreWarningsSoundFilesHaveNone) {
  struct Case {
    const char* name;
    std::string pdf;
    const char* warning;  // the start of the first warning, "" for none
  };
  // A /Count above the number of pages found is worth a warning, one below it is not. The shift of
  // -40 puts startxref in front of the table, inside the text of the last object.
  const Case cases[] = {
      {"sound", twoPageFile(2, 0, 0), ""},
      // Each offset at the end-of-line before its object: white space is no damage.
      {"every entry one byte early", twoPageFile(2, 0, 0, -1), ""},
      {"entry off by two", twoPageFile(2, 2, 0),
       "cross-reference table damaged: 1 entry does not lead to its object (first: object 3 0 "},
      {"startxref into an object", twoPageFile(2, 0, -40),
       "cross-reference table damaged: startxref points at byte "},
      {"no cross-reference table", pdf_fixtures::fixture("no-xref"), "no cross-reference table"},
      {"count larger than the pages", twoPageFile(3, 0, 0),
       "page tree declares 3 pages (/Count) but 2 were found"},
      {"count smaller than the pages", twoPageFile(1, 0, 0), ""},
  };
  for (const Case& c : cases) {
    const PageInfoResult r = infoOf(c.pdf);
    // Damage that could be repaired still gives ok; it shows only in the warnings.
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.message;
    if (*c.warning == 0) {
      EXPECT_TRUE(r.warnings.empty()) << c.name << ": " << r.warnings.front();
    } else {
      // One cause must give one line. A repair that set off further complaints would fail here.
      ASSERT_EQ(r.warnings.size(), 1u) << c.name;
      EXPECT_TRUE(r.warnings[0].starts_with(c.warning)) << c.name << ": " << r.warnings[0];
    }
  }
  // Guards against false alarms: updated files and tables kept in streams are sound and must not
  // be reported as repaired.
  for (const char* sound :
       {"classic", "xref-stream-objstm", "incremental-classic", "incremental-xref-stream",
        "xref-prefers-earlier", "inherited", "indirect-boxes"}) {
    const PageInfoResult r = infoOf(sound);
    ASSERT_TRUE(r.ok()) << sound;
    EXPECT_TRUE(r.warnings.empty()) << sound << ": " << r.warnings.front();
  }
}

TEST(PageInfo, ReadsAFileFromDisk) {
  const std::string path = (test_files::processFolder() / "classic.pdf").string();
  {
    const std::string pdf = pdf_fixtures::fixture("classic");
    // Binary mode matters: translated line ends would shift the bytes that the cross-reference
    // offsets point to.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(pdf.data(), 1, pdf.size(), f);
    // Closed before the read below, so that buffered bytes have reached the file.
    std::fclose(f);
  }
  const PageInfoResult r = readPageInfo(path);
  ASSERT_TRUE(r.ok()) << r.message;
  // at() throws on an empty list, which fails the test cleanly instead of reading out of bounds.
  EXPECT_EQ(r.pages.at(0).media, (PageBox{0, 0, 595.28, 841.89}));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace rur_eridu
