#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "hostile_documents.h"
#include "hostile_tables.h"
#include "page_list.h"
#include "pdf_fixture_builder.h"
#include "rur_eridu/page_content_reader.h"
#include "rur_eridu/pdf_objecter.h"
#include "rur_eridu/x_document.h"

// The budgets measure the work the reader does: whatever a document's shape,
// the work stays within a small multiple of what they charged.

// The large blocks the test process holds, counted where operator new takes
// them: the peak a read held, seen from outside the reader, whatever it
// charged. Only blocks of 64 KiB or more count; small ones are the
// allocator's business.
namespace {
std::atomic<std::size_t> bigLive{0};
std::atomic<std::size_t> bigPeak{0};
constexpr std::size_t kBigBlock = std::size_t{64} << 10;

void* takeCounted(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  if (const std::size_t size = malloc_usable_size(p); size >= kBigBlock) {
    const std::size_t live = bigLive += size;
    for (std::size_t peak = bigPeak; live > peak && !bigPeak.compare_exchange_weak(peak, live);) {
    }
  }
  return p;
}

void freeCounted(void* p) noexcept {
  if (!p) return;
  if (const std::size_t size = malloc_usable_size(p); size >= kBigBlock) bigLive -= size;
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return takeCounted(n); }
void* operator new[](std::size_t n) { return takeCounted(n); }
void operator delete(void* p) noexcept { freeCounted(p); }
void operator delete[](void* p) noexcept { freeCounted(p); }
void operator delete(void* p, std::size_t) noexcept { freeCounted(p); }
void operator delete[](void* p, std::size_t) noexcept { freeCounted(p); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return takeCounted(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { freeCounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { freeCounted(p); }

namespace rur_eridu {
namespace {

// The peak of the large blocks held since the watch began, past those held then.
struct BigBlocks {
  struct Watch {
    Watch() : before(bigLive) { bigPeak = before; }
    std::size_t peak() const { return bigPeak - before; }
    std::size_t before;
  };
};

using pdf_fixtures::Hostile;
using pdf_fixtures::PdfFixtureBuilder;

struct Read {
  Read(const std::string& pdf, const ReaderLimits& limits)
      : bytes(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()) {
    PDFTokenizer tokenizer(bytes);
    ReaderOptions options;
    options.sink = [this](const std::string& m) { messages.push_back(m); };
    options.limits = limits;
    const PDFObjecter objecter(0, tokenizer, false, options);
    static const PageContentReader steps;
    doc = std::make_unique<XDocument>(XExtractor(objecter, &steps).extract());
  }
  std::size_t said(const std::string& text) const {
    return static_cast<std::size_t>(
        std::count_if(messages.begin(), messages.end(),
                      [&](const std::string& m) { return m.find(text) != std::string::npos; }));
  }
  std::size_t paths() const {
    std::size_t n = 0;
    for (const XPage& page : doc->pages) n += page.paths.size();
    return n;
  }

  Byter bytes;
  std::vector<std::string> messages;
  std::unique_ptr<XDocument> doc;
};

constexpr int kScale = 1'000;

// The usual limits, divided as the shapes' sizes are (the memory ceiling
// stays: it bounds what the view keeps, not the work).
ReaderLimits scaledLimits() {
  ReaderLimits limits;
  limits.maxContentOperators /= kScale;
  limits.maxContentBytes /= kScale;
  limits.maxHeldFormBytes /= kScale;
  limits.maxOperandBytes /= kScale;
  limits.maxStreamOutput /= kScale;
  return limits;
}

TEST(ContentWork, StaysWithinASmallMultipleOfWhatTheBudgetsCharged) {
  using enum Hostile;
  // The shapes that end at a limit (the others are read whole).
  const std::vector<Hostile> cut = {
      subpaths,    formFanOut,    fanOutPages, sharedSubpaths, blanks,       uncoloured,
      sharedGreys, sharedGreys3k, sharedSaves, lastPageString, blanksFanOut, openString,
      openImage,   chainTenTimes, chainRefs,   chainPages,     chainForms,   curveForm,
      movesForm,   refArray,      hexRefs,     nestedStates};
  const ReaderLimits limits = scaledLimits();
  // Bytes a cut may decode past what it charged: one past the cap at each stage.
  constexpr std::size_t kSlack = 64;
  for (const Hostile which : pdf_fixtures::allHostile()) {
    const char* name = pdf_fixtures::hostileName(which);
    const Read read(pdf_fixtures::hostileDocument(which, kScale), limits);
    const ContentBudget& budget = read.doc->contentBudget;
    EXPECT_LE(budget.work.stageBytes, 2 * budget.bytes + kSlack) << name;
    EXPECT_LE(budget.work.operandBytes, budget.bytes + kSlack) << name;
    // What the filters took in, and text made of colour spaces, count too;
    // and a read costs at least what an entry walked does.
    EXPECT_LE(budget.work.inputBytes, budget.bytes + kSlack) << name;
    EXPECT_LE(budget.work.textBytes, budget.bytes + kSlack) << name;
    EXPECT_LE(budget.work.streamReads * limits.bytesPerResourceEntry, 2 * budget.bytes + kSlack)
        << name;
    EXPECT_LE(budget.bytes,
              2 * (limits.maxContentBytes + budget.ownOperators * limits.contentBytesPerOperator))
        << name;
    const bool wasCut = std::find(cut.begin(), cut.end(), which) != cut.end();
    EXPECT_EQ(read.doc->contentIncompleteFrom.has_value(), wasCut) << name;
    if (read.doc->contentIncompleteFrom) {
      EXPECT_GE(read.said("(content incomplete from page " +
                          std::to_string(*read.doc->contentIncompleteFrom + 1) + ")"),
                1u)
          << name;
    }
  }
}

// A page listing one stream of blanks under three filters several times,
// then a line: each stage's output counts, so the cut comes at the stage of
// blanks that gives nothing to the last one.
TEST(ContentWork, EveryFilterStageCounts) {
  ReaderLimits limits;
  limits.maxContentBytes = 100'000;
  limits.contentBytesPerOperator = 0;
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 9 9] /Contents [4 0 R 4 0 R 5 0 R] >>");
  b.stream(4, "/Filter [/FlateDecode /FlateDecode /ASCIIHexDecode]",
           pdf_fixtures::deflate(pdf_fixtures::deflate(std::string(60'000, ' '))));
  b.stream(5, "", "0 G 0 0 m 1 1 l S");
  b.classicXref("/Size 6 /Root 1 0 R");
  const Read read(b.bytes(), limits);
  EXPECT_EQ(read.paths(), 0u);
  EXPECT_EQ(read.said("more than 100000 bytes of content (content byte budget)"), 1u);
  EXPECT_EQ(read.doc->contentIncompleteFrom, 0u);
  const ContentBudget& budget = read.doc->contentBudget;
  EXPECT_EQ(budget.bytes, 100'000u);
  EXPECT_LE(budget.work.stageBytes, budget.bytes + 2);
  {
    // Under the budget the same page is read whole.
    limits.maxContentBytes = 1'000'000;
    const Read whole(b.bytes(), limits);
    EXPECT_EQ(whole.paths(), 1u);
    EXPECT_FALSE(whole.doc->contentIncompleteFrom);
    EXPECT_GE(whole.doc->contentBudget.bytes, 120'000u);
  }
}

std::string onePage(const std::string& content, const std::string& form = "") {
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
           "/Resources << /XObject << /Fm 5 0 R >> >> >>");
  b.stream(4, "", content);
  b.stream(5, "/Subtype /Form /BBox [0 0 100 100]", form.empty() ? "n" : form);
  b.classicXref("/Size 6 /Root 1 0 R");
  return b.bytes();
}

// An operator takes its operands from the end of the operand text, as from
// a stack; the operands before them are not read.
TEST(ContentWork, OperatorsReadOnlyTheOperandsTheyTake) {
  struct Case {
    const char* content;
    std::string path;
  } cases[] = {
      {"0 G 7 7 7 10 10 m 20 30 l S", "_gray(0), null, M 10.0 90.0 L 20.0 70.0"},
      {"0 G 0 0 m 9 9 1 2 3 4 5 6 c S",
       "_gray(0), null, M 0.0 100.0 C 1.0 98.0, 3.0 96.0 5.0 94.0"},
      // One number short, the last point is of one number.
      {"0 G 0 0 m 1 2 3 4 5 c S", "_gray(0), null, M 0.0 100.0 C 1.0 98.0, 3.0 96.0 5.0 95.0"},
      {"0 G 9 9 9 1 0 0 1 10 20 cm 0 0 m 1 0 l S", "_gray(0), null, M 10.0 80.0 L 11.0 80.0"},
      {"7 1 0 0 0 K 0 0 m 1 0 l S", "_cmyk(1,0,0,0), null, M 0.0 100.0 L 1.0 100.0"},
      {"0 g 5 5 10 10 10 10 re f",
       "null, _gray(0), M 10.0 90.0 L 20.0 90.0 L 20.0 80.0 L 10.0 "
       "80.0 Z Z"},
  };
  for (const auto& c : cases) {
    const Read read(onePage(c.content), ReaderLimits{});
    ASSERT_EQ(read.doc->pages.size(), 1u) << c.content;
    ASSERT_EQ(read.doc->pages[0].paths.size(), 1u) << c.content;
    EXPECT_EQ(read.doc->pages[0].paths[0].toString(), c.path) << c.content;
  }
  // A curve after 200,000 numbers reads a few bytes of them.
  std::string ones;
  for (int i = 0; i < 200'000; ++i) ones += "1 ";
  const Read read(onePage("0 G 0 0 m " + ones + "c S"), ReaderLimits{});
  EXPECT_EQ(read.paths(), 1u);
  EXPECT_LT(read.doc->contentBudget.work.operandBytes, 100u);
}

// A held form's operands are read again each time it is drawn: each run
// counts against the byte budget, and the cut is told.
TEST(ContentWork, OperandsOfEveryRunCount) {
  std::string ones;
  for (int i = 0; i < 5'000; ++i) ones += "1 ";
  std::string form = "0 G 0 0 m ";
  for (int i = 0; i < 10; ++i) form += ones + "c ";
  form += "S";
  std::string draws;
  for (int i = 0; i < 40; ++i) draws += "/Fm Do ";
  ReaderLimits limits;
  limits.maxContentBytes = 1'000'000;
  const Read read(onePage(draws, form), limits);
  const ContentBudget& budget = read.doc->contentBudget;
  EXPECT_EQ(read.said("bytes of content (content byte budget)"), 1u);
  EXPECT_EQ(read.doc->contentIncompleteFrom, 0u);
  // Cut once, 100 KB, and drawn about nine times before the budget ran out.
  EXPECT_GT(read.paths(), 5u);
  EXPECT_LT(read.paths(), 12u);
  EXPECT_GT(budget.bytes, limits.maxContentBytes);
  limits.maxContentBytes = 10'000'000;
  const Read whole(onePage(draws, form), limits);
  EXPECT_EQ(whole.paths(), 40u);
  EXPECT_GE(whole.doc->contentBudget.bytes, 41 * 100'000u);
}

// Operands past the operand limit: that operator is skipped, told past the
// message cap, and the page marked; the rest is drawn.
TEST(ContentWork, OperandsPastTheLimitAreToldPastTheCap) {
  ReaderLimits limits;
  limits.maxOperandBytes = 64;
  std::string content;
  for (int i = 0; i < 120; ++i) content += "/GS9 gs ";
  content += "0 G 0 0 m " + std::string(100, '1') + " 1 l 5 5 l S";
  const Read read(onePage(content), limits);
  EXPECT_EQ(read.paths(), 1u);
  EXPECT_EQ(read.said("further messages suppressed"), 1u);
  EXPECT_EQ(read.said("longer than 64 bytes (operand limit); skipped (content incomplete from "
                      "page 1)"),
            1u);
  EXPECT_EQ(read.doc->contentIncompleteFrom, 0u);
}

// readPageInfo's road (the table, then the pages' boxes) under limits scaled
// down as the shapes are; with `view`, the pages' content too. The peak of
// the large blocks the read held is measured from outside the reader.
struct TableRead {
  TableRead(const std::string& pdf, const ReaderLimits& limits, bool view = false)
      : bytes(reinterpret_cast<const std::uint8_t*>(pdf.data()), pdf.size()) {
    PDFTokenizer tokenizer(bytes);
    ReaderOptions options;
    options.sink = [this](const std::string& m) { messages.push_back(m); };
    options.limits = limits;
    const BigBlocks::Watch watch;
    try {
      const PDFObjecter objecter(0, tokenizer, false, options);
      pages = readPages(XExtractor(objecter).catalog(), objecter).size();
      if (view) {
        static const PageContentReader steps;
        const XDocument doc = XExtractor(objecter, &steps).extract();
        viewCharged = doc.contentBudget.bytes;
      }
      charged = objecter.diagnostics().charged();
      built = objecter.diagnostics().work.builtBytes;
    } catch (const ReaderError& e) {
      refused = e.what();
    }
    peak = watch.peak();
  }
  bool said(const std::string& text) const {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
  }

  Byter bytes;
  std::vector<std::string> messages;
  std::size_t pages = 0;
  std::size_t charged = 0;
  std::size_t viewCharged = 0;
  std::size_t built = 0;
  std::size_t peak = 0;
  std::string refused;
};

// Whatever an object table's shape, what it builds is charged before it is
// built, and what it holds at its peak before it is taken: a read stays
// within what was charged (one value past its cap at most), its peak within
// what was charged and a few blocks more, and what was charged within the
// document's allowances, else the file is refused with the limit's reason.
// The shapes: those of pdf_fixtures::HostileTable, and each decoder last
// after two FlateDecodes in each kind of stream (a last FlateDecode is read
// in pieces, the others whole).
TEST(TableWork, StaysWithinWhatWasChargedAndTheAllowance) {
  using enum pdf_fixtures::HostileTable;
  // Large enough that a block held twice shows beside the blocks the read
  // holds anyway (zlib's, a piece's), small enough for a sanitizer's build.
  constexpr int kTableScale = 100;
  constexpr std::size_t kFewBlocks = std::size_t{512} << 10;
  ReaderLimits limits;
  limits.maxStreamOutput /= kTableScale;
  limits.maxDocumentOutput /= kTableScale;
  limits.maxDocumentMemory /= kTableScale;
  limits.maxValueBytes /= kTableScale;
  limits.maxContentBytes /= kTableScale;
  limits.maxOperandBytes /= kTableScale;
  // The object limit too: the most objects it lets in must fit in the
  // allowance, so a table of that many is refused for their number.
  limits.maxObjects /= kTableScale;
  struct Case {
    std::string name;
    std::string pdf;
    bool view = false;
    const char* told = "";          // a line the read must give ("" for none)
    const char* refused = nullptr;  // the refusal's reason, or nullptr when the page is read
    bool valuePastItsCap = false;   // one value built past the value limit, then cut
  };
  const char* heldTooMuch = "decoded data held exceeds the document's memory allowance";
  std::vector<Case> cases;
  const auto shape = [&](pdf_fixtures::HostileTable which, const char* told, const char* refused) {
    cases.push_back({pdf_fixtures::hostileTableName(which),
                     pdf_fixtures::hostileTableDocument(which, kTableScale), false, told, refused});
  };
  shape(xrefZeros, "", nullptr);
  shape(xrefZerosSized, "", nullptr);
  shape(xrefOnes, "", nullptr);
  shape(privateArray, "object 3 0 R: /PieceInfo /X /Private holds a value larger than", nullptr);
  cases.back().valuePastItsCap = true;
  shape(blankStreams, "", nullptr);
  shape(crowdedStreams, "", "more than 100000 objects");
  shape(ascii85Zeros, "ASCII85Decode output exceeds the stream limit of", nullptr);
  shape(keptArrays, "", heldTooMuch);
  shape(runLengthZeros, "RunLengthDecode output exceeds the stream limit of", heldTooMuch);
  shape(predictorRow, "", nullptr);
  shape(repeatedNumber, "", nullptr);
  using pdf_fixtures::Holder;
  using pdf_fixtures::LastFilter;
  for (const Holder holder : pdf_fixtures::allHolders()) {
    for (const LastFilter last : pdf_fixtures::allLastFilters()) {
      Case c{std::string(pdf_fixtures::lastFilterName(last)) + " in " +
                 pdf_fixtures::holderName(holder),
             pdf_fixtures::decoderMatrixDocument(last, holder, kTableScale),
             holder == Holder::contentStream};
      cases.push_back(std::move(c));
    }
  }
  for (const Case& c : cases) {
    const TableRead read(c.pdf, limits, c.view);
    const char* name = c.name.c_str();
    // A refused read tells no charge: it held no more than the allowances.
    const std::size_t charged =
        !read.refused.empty() ? limits.maxDocumentOutput + limits.maxDocumentMemory : read.charged;
    const std::size_t slack = kFewBlocks + (c.valuePastItsCap ? limits.maxValueBytes : 0);
    EXPECT_LE(read.peak, charged + read.viewCharged + slack) << name;
    if (c.refused) {
      EXPECT_NE(read.refused.find(c.refused), std::string::npos) << name << ": " << read.refused;
      continue;
    }
    EXPECT_EQ(read.refused, "") << name;
    EXPECT_EQ(read.pages, 1u) << name;
    if (*c.told) {
      EXPECT_TRUE(read.said(c.told)) << name;
    }
    EXPECT_LE(read.built, read.charged + limits.maxValueBytes) << name;
    EXPECT_LE(read.charged, limits.maxDocumentOutput + limits.maxDocumentMemory) << name;
  }
}

}  // namespace
}  // namespace rur_eridu
