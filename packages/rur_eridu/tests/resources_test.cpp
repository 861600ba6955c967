#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_fixtures.h"
#include "hostile_documents.h"
#include "pdf_fixtures.h"
#include "rur_eridu/graphics_path.h"

namespace rur_eridu {
namespace {

std::string spot(const std::string& name) {
  return "[/Separation /" + name +
         " /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C1 [0 1 0 0] >>]";
}

// Pages drawing forms that shared resources name: page i draws the form
// `drawn(i)` of `forms` forms, each with its own /Resources holding a
// Separation named after it. The pages share one /Resources dictionary, or
// each has its own naming one shared /XObject dictionary; `names` names in
// the /XObject dictionary point at the forms in turn.
struct SharedForms {
  int pages;
  int forms;
  int names;
  bool ownResources;
  int (*drawn)(int page, int names);

  std::string pdf() const {
    PdfFixtureBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const int firstForm = 10;
    const int firstPage = firstForm + forms;
    std::string xobjects;
    for (int n = 0; n < names; ++n) {
      xobjects += "/X" + std::to_string(n) + " " + std::to_string(firstForm + n % forms) + " 0 R ";
    }
    b.object(3, "<< " + xobjects + ">>");
    b.object(4, "<< /XObject 3 0 R >>");
    for (int f = 0; f < forms; ++f) {
      b.stream(
          firstForm + f,
          "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /ColorSpace << /CS0 " +
              spot("S" + std::to_string(f)) + " >> >>",
          "/CS0 CS 0 0 m " + std::to_string(f % 9 + 1) + " 1 l S");
    }
    std::string kids;
    for (int p = 0; p < pages; ++p) {
      const int page = firstPage + 2 * p;
      kids += std::to_string(page) + " 0 R ";
      b.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents " +
                         std::to_string(page + 1) + " 0 R /Resources " +
                         (ownResources ? std::string("<< /XObject 3 0 R >>") : "4 0 R") + " >>");
      b.stream(page + 1, "", "/X" + std::to_string(drawn(p, names)) + " Do");
    }
    b.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    b.classicXref("/Size " + std::to_string(firstPage + 2 * pages) + " /Root 1 0 R");
    return b.bytes();
  }
};

TEST(SharedResources, FormsNamedBySharedResourcesAreWalkedOncePerView) {
  struct Case {
    const char* name;
    SharedForms shape;
  } cases[] = {
      {"2,000 pages sharing 2,000 forms, page i drawing form i",
       {2000, 2000, 2000, false, [](int page, int) { return page; }}},
      {"3,000 pages sharing 300 forms",
       {3000, 300, 300, false, [](int page, int) { return page % 300; }}},
      {"5,000 pages, each its own resources naming one /XObject dictionary of 100,000 names",
       {5000, 1, 100000, true, [](int page, int names) { return names - 1 - page; }}},
  };
  for (const auto& c : cases) {
    const Loaded file(c.shape.pdf());
    const XDocument doc = file.interpreted();
    ASSERT_EQ(doc.pages.size(), static_cast<std::size_t>(c.shape.pages)) << c.name;
    EXPECT_FALSE(doc.contentIncompleteFrom) << c.name;
    for (int p = 0; p < c.shape.pages; ++p) {
      const int form = c.shape.drawn(p, c.shape.names) % c.shape.forms;
      const std::string colour = "S" + std::to_string(form);
      ASSERT_EQ(pathTexts(doc.pages[p]),
                std::vector<std::string>{colour + ", null, M 0.0 10.0 L " +
                                         std::to_string(form % 9 + 1) + ".0 9.0"})
          << c.name << ", page " << p;
    }
    // What the file holds is walked: the /XObject names and each form's own
    // dictionaries, not pages x names; every entry walked is charged.
    const ContentBudget& budget = doc.contentBudget;
    const std::size_t held = c.shape.names + 3 * c.shape.forms + c.shape.pages;
    EXPECT_GT(budget.work.entriesWalked, static_cast<std::size_t>(c.shape.names)) << c.name;
    EXPECT_LE(budget.work.entriesWalked, 3 * held) << c.name;
    EXPECT_LE(budget.work.entriesWalked * ReaderLimits{}.bytesPerResourceEntry, budget.bytes)
        << c.name;
    // The forms' own resources are kept once for the view, not for each page.
    EXPECT_LT(budget.keptBytes,
              std::size_t{2000} * (c.shape.pages + c.shape.forms) + std::size_t{64} * c.shape.names)
        << c.name;
  }
}

TEST(SharedResources, ResourceEntriesWalkedAreChargedToTheByteBudget) {
  // 20,000 /XObject names cost 20,000 x 64 bytes of a budget of 1 MB: the
  // walk is cut there, told, however few operators the page runs.
  ReaderLimits limits;
  limits.maxContentBytes = std::size_t{1} << 20;
  limits.contentBytesPerOperator = 0;
  const SharedForms shape{2, 1, 20000, false, [](int, int) { return 0; }};
  const Loaded file(shape.pdf(), limits);
  const XDocument doc = file.interpreted();
  EXPECT_EQ(doc.contentIncompleteFrom, 0u);
  EXPECT_TRUE(file.said("bytes of content (content byte budget)"));
  EXPECT_TRUE(doc.pages[0].paths.empty());
  EXPECT_LE(doc.contentBudget.work.entriesWalked * limits.bytesPerResourceEntry,
            doc.contentBudget.bytes);
}

TEST(SharedResources, AWalkPastTheLimitIsToldAndMarksThePage) {
  // Page 1 fills the message cap; page 2 names 4,100 forms, each with its
  // own /CS0 Separation, and draws the last and the first.
  PdfFixtureBuilder b;
  b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.object(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
  std::string warnings;
  for (int i = 0; i < 150; ++i) warnings += "/GS" + std::to_string(i) + " gs ";
  b.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R >>");
  b.stream(4, "", warnings);
  constexpr int kForms = 4100;
  std::string xobjects;
  for (int f = 0; f < kForms; ++f) {
    xobjects += "/F" + std::to_string(f) + " " + std::to_string(10 + f) + " 0 R ";
    b.stream(10 + f,
             "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /ColorSpace << /CS0 " +
                 spot("S" + std::to_string(f)) + " >> >>",
             "/CS0 CS 0 0 m 1 1 l S");
  }
  b.object(5,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 6 0 R /Resources << "
           "/XObject << " +
               xobjects + ">> >> >>");
  b.stream(6, "", "/F" + std::to_string(kForms - 1) + " Do /F0 Do");
  b.classicXref("/Size " + std::to_string(10 + kForms) + " /Root 1 0 R");
  const Loaded file(b.bytes());
  const XDocument doc = file.interpreted();
  EXPECT_TRUE(file.said("further messages suppressed"));
  EXPECT_TRUE(
      file.said("more than 4096 resource dictionaries (resource limit); the rest not "
                "walked (content incomplete from page 2)"));
  EXPECT_EQ(doc.contentIncompleteFrom, 1u);
  // What the page draws finds its names all the same.
  EXPECT_EQ(pathTexts(doc.pages[1]), (std::vector<std::string>{"S4099, null, M 0.0 10.0 L 1.0 9.0",
                                                               "S0, null, M 0.0 10.0 L 1.0 9.0"}));
}

TEST(SharedResources, TheFirstColourComesFromTheFormsTheResourcesName) {
  // A Black separation named only by a form the page never draws is the
  // colour the page's content starts in, as when every form was listed.
  const std::string pdf =
      onePage("0 0 m 5 5 l S", "/Resources << /XObject << /Fm0 10 0 R >> >>",
              {{10,
                "/Subtype /Form /BBox [0 0 1 1] /Resources << /ColorSpace << /CS0 " +
                    spot("Black") + " >> >>",
                "0 0 m 1 1 l S"}});
  const Loaded file(pdf);
  const XDocument doc = file.interpreted();
  EXPECT_EQ(pathTexts(doc.pages[0]),
            (std::vector<std::string>{"Black, Black, M 0.0 842.0 L 5.0 837.0"}));
}

// Pages sharing large resource dictionaries hold the view's lists of them,
// not copies: the memory ceiling counts what the file holds, once.
TEST(SharedResources, PagesHoldSharedListsByReference) {
  struct Case {
    const char* name;
    pdf_fixtures::SharedResourceSizes sizes;
  } cases[] = {
      {"2,000 pages sharing 500 graphics states", {2000, 0, 0, 500, 0}},
      {"a layout export with 500 separations", {2000, 5000, 5000, 500, 500}},
      {"a layout export with 1,000 separations", {2000, 5000, 5000, 500, 1000}},
      {"a layout export with 5,000 separations", {2000, 5000, 5000, 500, 5000}},
  };
  for (const auto& c : cases) {
    const Loaded file(pdf_fixtures::sharedResourcesDocument(c.sizes));
    const XDocument doc = file.interpreted();
    ASSERT_EQ(doc.pages.size(), 2000u) << c.name;
    EXPECT_FALSE(doc.contentIncompleteFrom) << c.name;
    const XPage& first = doc.pages[0];
    ASSERT_EQ(first.colorSpaceSets.size(), 1u) << c.name;
    EXPECT_EQ(first.colorSpaceSets[0]->size(), static_cast<std::size_t>(c.sizes.separations))
        << c.name;
    ASSERT_EQ(first.extGStateSets.size(), 1u) << c.name;
    EXPECT_EQ(first.extGStateSets[0]->size(), static_cast<std::size_t>(c.sizes.states)) << c.name;
    for (const XPage& page : doc.pages) {
      ASSERT_EQ(page.paths.size(), 1u) << c.name;
      ASSERT_EQ(page.colorSpaceSets.size(), 1u) << c.name;
      EXPECT_EQ(page.colorSpaceSets[0].get(), first.colorSpaceSets[0].get()) << c.name;
      EXPECT_EQ(page.extGStateSets[0].get(), first.extGStateSets[0].get()) << c.name;
    }
    // Each page draws in the separation its content names.
    if (c.sizes.separations > 0) {
      EXPECT_EQ(doc.pages[1999].paths[0].strokeColorSpace->name,
                "Spot" + std::to_string(1999 % c.sizes.separations))
          << c.name;
    }
  }
}

// Names that refer to one colour space share its reading, each under its
// own key.
TEST(SharedResources, NamesReferringToOneSpaceFindItUnderTheirOwnKeys) {
  const std::string pdf =
      onePage("/B CS 0 0 m 1 1 l S /A CS 0 0 m 2 2 l S /C CS 0 0 m 3 3 l S",
              "/Resources << /ColorSpace << /A 10 0 R /B 10 0 R /C 11 0 R /D 11 0 R >> >>",
              {{10, spot("Gold")}, {11, "[/Indexed /DeviceRGB 1 <000000FFFFFF>]"}});
  const Loaded file(pdf);
  const XDocument doc = file.interpreted();
  ASSERT_EQ(doc.pages[0].colorSpaceSets.size(), 1u);
  std::vector<std::string> keys;
  for (const ColorSpaceRef& c : *doc.pages[0].colorSpaceSets[0]) {
    keys.push_back(c->key + " " + c->name + " " + c->refId.value_or("-"));
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"/A Gold 10 0 R", "/B Gold 10 0 R"}));
  // An indexed space is skipped silently, whatever names it.
  EXPECT_FALSE(file.said("TODO: colorspace"));
  EXPECT_EQ(pathTexts(doc.pages[0]),
            (std::vector<std::string>{"Gold, null, M 0.0 842.0 L 1.0 841.0",
                                      "Gold, null, M 0.0 842.0 L 2.0 840.0",
                                      "Gold, null, M 0.0 842.0 L 3.0 839.0"}));
}

TEST(ContentSyntax, ABrokenTokenCutsOnlyItsPage) {
  const std::string good = "0 G 0 0 m 1 1 l S";
  struct Case {
    const char* name;
    std::string content;
    std::string contentDict;
    const char* told;
  } cases[] = {
      {"a stray )", good + " ) 2 2 m 3 3 l S", "", "unbalanced \"]\" or \")\""},
      {"a stray ]", good + " ] 2 2 m 3 3 l S", "", "unbalanced \"]\" or \")\""},
      {"an unknown word", good + " cd 2 2 m 3 3 l S", "", "no operator: cd"},
      {"a stray ) before a long rest, told whole", good + " ) 2 2 m" + std::string(400, ' ') + "S",
       "", "unbalanced \"]\" or \")\""},
      {"a stray ] while inflating", pdf_fixtures::deflate(good + " ] 2 2 m"),
       "/Filter /FlateDecode", "unbalanced \"]\" or \")\""},
      {"a stray ) inside a form", good + " /Fm0 Do 5 5 m 6 6 l S", "", "unbalanced \"]\" or \")\""},
  };
  for (const auto& c : cases) {
    PdfFixtureBuilder b;
    b.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    b.object(2, "<< /Type /Pages /Kids [10 0 R 12 0 R 14 0 R] /Count 3 >>");
    for (int page = 10; page < 16; page += 2) {
      b.object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents " +
                         std::to_string(page + 1) +
                         " 0 R /Resources << /XObject << /Fm0 16 0 R >> >> >>");
      if (page == 12) {
        b.stream(page + 1, c.contentDict, c.content);
      } else {
        b.stream(page + 1, "", good);
      }
    }
    b.stream(16, "/Subtype /Form /BBox [0 0 10 10]", good + " ) 2 2 m 3 3 l S");
    b.classicXref("/Size 17 /Root 1 0 R");
    const Loaded file(b.bytes());
    const XDocument doc = file.interpreted();
    ASSERT_EQ(doc.pages.size(), 3u) << c.name;
    const std::vector<std::string> line{"_gray(0), null, M 0.0 10.0 L 1.0 9.0"};
    EXPECT_EQ(pathTexts(doc.pages[0]), line) << c.name;
    EXPECT_EQ(pathTexts(doc.pages[1]), line) << c.name;
    EXPECT_EQ(pathTexts(doc.pages[2]), line) << c.name;
    EXPECT_EQ(doc.contentIncompleteFrom, 1u) << c.name;
    EXPECT_TRUE(file.said(c.told)) << c.name;
    // Told past the message cap, the page named whole however long the text.
    EXPECT_TRUE(file.said("(content incomplete from page 2)")) << c.name;
    EXPECT_FALSE(file.said("Unclosed")) << c.name;
  }
}

TEST(SvgPathGenerator, ALongPathHoldsWhatItIsCharged) {
  // 300,000 curves: 900,002 points grow one block at a time, so the room held
  // beyond the points is less than a block, and no copy of the whole is made.
  SvgPathGenerator path;
  path.opMoveTo({0, 0});
  path.opLineTo({0, 1});
  constexpr std::size_t kCurves = 300'000;
  for (std::size_t i = 0; i < kCurves; ++i) {
    const double x = static_cast<double>(i);
    path.opCurveTo({x, 1}, {x, 2}, {x, 3});
  }
  const std::size_t points = 2 + 3 * kCurves;
  const std::size_t operations = 2 + kCurves;
  const std::size_t block = std::size_t{1} << 16;
  EXPECT_GE(path.heldBytes(), points * sizeof(PPoint));
  EXPECT_LT(path.heldBytes(), (points + block) * sizeof(PPoint) + 2 * operations + 4096);
  // A curve whose points straddle two blocks reads back in order.
  const auto ops = path.operations();
  ASSERT_EQ(ops.size(), operations);
  const std::size_t across = (block - 2) / 3;
  const SvgPathOperation& curve = ops[across + 2];
  ASSERT_EQ(curve.points.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(curve.points[k].x, static_cast<double>(across));
    EXPECT_EQ(curve.points[k].y, static_cast<double>(k + 1));
  }
  path.shrink();
  EXPECT_LT(path.heldBytes(), points * sizeof(PPoint) + operations + 4096);
}

}  // namespace
}  // namespace rur_eridu
