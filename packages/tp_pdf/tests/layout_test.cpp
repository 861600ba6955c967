/*
 * Checks layout arithmetic, texts, painting and whole documents against exact values. The first
 * tests call pure functions; the canvas tests then lay out single widgets on a real page and
 * compare the operators written to its content stream. The last ones run complete documents
 * through saving, including failures. Coordinates have y pointing up, and comparisons are mostly
 * exact, so changing the order of a floating-point calculation can break a test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "jpeg_builder.h"
#include "test_support.h"
#include "tp_pdf/widgets.h"

namespace tp_pdf {
namespace {

using testing::text;

// One row of the table: the fit, its two arguments and the two sizes expected back.
struct FitCase {
  BoxFit fit;
  PdfPoint input, output, source, destination;
};

TEST(ApplyBoxFitTest, Table) {
  // Ratios are chosen so that each branch of contain and cover is taken once. The rows with a zero
  // input side or a negative output side expect two empty sizes instead of a division.
  const FitCase cases[] = {
      {BoxFit::fitWidth, {100, 50}, {200, 300}, {100, 150}, {200, 300}},
      {BoxFit::fitWidth, {100, 0}, {200, 300}, {0, 0}, {0, 0}},
      {BoxFit::scaleDown, {400, 200}, {100, 300}, {400, 200}, {100, 50}},
      {BoxFit::scaleDown, {40, 20}, {100, 300}, {40, 20}, {40, 20}},
      {BoxFit::fill, {10, 20}, {30, 40}, {10, 20}, {30, 40}},
      {BoxFit::contain, {200, 100}, {100, 100}, {200, 100}, {100, 50}},
      {BoxFit::contain, {100, 200}, {100, 100}, {100, 200}, {50, 100}},
      {BoxFit::cover, {200, 100}, {100, 100}, {100, 100}, {100, 100}},
      {BoxFit::cover, {100, 200}, {100, 100}, {100, 100}, {100, 100}},
      {BoxFit::fitHeight, {200, 100}, {100, 100}, {100, 100}, {100, 100}},
      {BoxFit::none, {200, 50}, {100, 100}, {100, 50}, {100, 50}},
      {BoxFit::contain, {10, 10}, {-1, 100}, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    FittedSizes s = applyBoxFit(c.fit, c.input, c.output);
    // The fit's name is added to the message, as the loop would otherwise not tell which row
    // failed.
    EXPECT_EQ(s.source, c.source) << toString(c.fit);
    EXPECT_EQ(s.destination, c.destination) << toString(c.fit);
  }
  // A comparison with NaN is false (the "else" column); a minimum with NaN is NaN.
  FittedSizes nanContain = applyBoxFit(BoxFit::contain, {NAN, 10}, {100, 50});
  // The ratio is NaN, so contain takes its else branch: the width is the output's 100, and the
  // height is 100 * 10 / NaN.
  EXPECT_EQ(nanContain.destination.x, 100);
  EXPECT_TRUE(std::isnan(nanContain.destination.y));
  // Each side is limited on its own, so the NaN width leaves the height at the smaller of 10 and
  // 50.
  FittedSizes nanNone = applyBoxFit(BoxFit::none, {10, 10}, {NAN, 50});
  EXPECT_TRUE(std::isnan(nanNone.source.x));
  EXPECT_EQ(nanNone.source.y, 10);
}

TEST(BoxConstraintsTest, Operations) {
  // Default constraints run from zero to infinity on both sides; constraining without arguments
  // then yields the infinite maximum.
  BoxConstraints unbounded;
  EXPECT_EQ(unbounded.constrainRect(), PdfRect(0, 0, INFINITY, INFINITY));
  EXPECT_EQ(unbounded.smallest(), PdfPoint(0, 0));
  EXPECT_EQ(unbounded.toString(), "BoxConstraint <0.0, Infinity> <0.0, Infinity>");
  // The requested 500 is cut to the maximum of 300 before both limits are set; the height range is
  // left alone.
  EXPECT_EQ(BoxConstraints(0, 300, 0, INFINITY).tighten(500.0),
            BoxConstraints(300, 300, 0, INFINITY));
  EXPECT_EQ(BoxConstraints(0, 300, 0, 50).tighten(std::nullopt, 20.0),
            BoxConstraints(0, 300, 20, 20));
  BoxConstraints c(10, 100, 20, 200);
  EXPECT_EQ(c.constrainWidth(), 100);
  EXPECT_EQ(c.constrainWidth(5), 10);
  // One side lies within its range and is kept, the other is cut from 500 to 200.
  EXPECT_EQ(c.constrain({50, 500}), PdfPoint(50, 200));
  EXPECT_EQ(c.biggest(), PdfPoint(100, 200));
  EXPECT_EQ(c.loosen(), BoxConstraints(0, 100, 0, 200));
  EXPECT_TRUE(std::isnan(c.constrainWidth(NAN)));
  // The value 3 lies between the two limits, yet the reversed range itself is the error.
  EXPECT_THROW(BoxConstraints(5, 1, 0, 0).constrainWidth(3), std::logic_error);
}

TEST(AlignmentTest, PlacementAndTexts) {
  EXPECT_EQ(Alignment(-1, -1).alongSize({10, 20}), PdfPoint(0, 0));
  // x = 1 reaches the full 10 and y = 0 the half of 20, so both coordinates happen to be 10.
  EXPECT_EQ(Alignment(1, 0).alongSize({10, 20}), PdfPoint(10, 10));
  EXPECT_EQ(Alignment::center().inscribe({10, 10}, PdfRect(0, 0, 30, 50)), PdfRect(10, 20, 10, 10));
  // y = 1 means the greater y, hence 40 in a height of 50. The name for that corner is still
  // bottomLeft, as the names count y downwards.
  EXPECT_EQ(Alignment(-1, 1).inscribe({10, 10}, PdfRect(0, 0, 30, 50)), PdfRect(0, 40, 10, 10));
  EXPECT_EQ(Alignment(0.5, -1).toString(), "Alignment(0.5, -1.0)");
  EXPECT_EQ(Alignment(-1, 1).toString(), "Alignment.bottomLeft");
  EXPECT_EQ(Alignment(-1, -1).toString(), "Alignment.topLeft");
  EXPECT_EQ(Alignment::center().toString(), "Alignment.center");
  // One decimal is printed, and the tie at 0.25 is rounded up to 0.3.
  EXPECT_EQ(Alignment(0.25, 0).toString(), "Alignment(0.3, 0.0)");
  EdgeInsets margin = PageTheme().margin();
  // The short text rounds the margin of about 56.69 to 56.7, while the sum of both sides below is
  // compared in full precision.
  EXPECT_EQ(margin.toString(), "EdgeInsets.all(56.7)");
  EXPECT_EQ(margin.horizontal(), 113.38582677165354);
}

TEST(ThemeTest, FontsStylesAndTexts) {
  EXPECT_EQ(Font::helveticaBoldOblique().fontName(), "Helvetica-BoldOblique");
  // The enum calls this font times, but its PostScript name has the suffix Roman.
  EXPECT_EQ(Font(Type1Fonts::times).fontName(), "Times-Roman");
  EXPECT_EQ(Font::helvetica().toString(), "<Type1 Font \"Helvetica\">");
  TextStyle style = TextStyle::defaultStyle();
  // Pins the whole text, including the missing separators: only renderingMode has a comma before
  // it.
  EXPECT_EQ(style.toString(),
            "TextStyle(color:PdfColor(0.0, 0.0, 0.0, 1.0) font:<Type1 Font \"Helvetica\"> "
            "size:12.0 weight:FontWeight.normal style:FontStyle.normal letterSpacing:0.0 "
            "wordSpacing:1.0 lineSpacing:0.0 height:1.0 background:null "
            "decoration:TextDecoration.none decorationColor:null "
            "decorationStyle:TextDecorationStyle.solid decorationThickness:1.0, "
            "renderingMode:PdfTextRenderingMode.fill)");
  // Changing the weight alone is enough to select another font of the family.
  EXPECT_EQ(style.copyWith(std::nullopt, FontWeight::bold).font().fontName(), "Helvetica-Bold");
  ThemeData theme = ThemeData::withFont();
  EXPECT_EQ(theme.paragraphStyle.lineSpacing, 5);
  EXPECT_EQ(theme.header0.fontSize, 24);
  // Written as the same product as in withFont(), so that the doubles are equal to the last bit;
  // 13.2 as a literal need not be.
  EXPECT_EQ(theme.header5.fontSize, 1.1 * 12);
  EXPECT_EQ(theme.tableHeader.fontWeight, FontWeight::bold);
  EXPECT_EQ(theme.tableCell.fontSize, 0.8 * 12);
  // The remaining lines take one name from each enum, several of them the last or first entry,
  // where a shifted table would show.
  EXPECT_EQ(toString(Type1Fonts::zapfDingbats), "Type1Fonts.zapfDingbats");
  EXPECT_EQ(toString(FontStyle::italic), "FontStyle.italic");
  EXPECT_EQ(toString(BoxFit::scaleDown), "BoxFit.scaleDown");
  EXPECT_EQ(toString(StackFit::loose), "StackFit.loose");
  EXPECT_EQ(toString(Overflow::visible), "Overflow.visible");
  EXPECT_EQ(toString(PageOrientation::natural), "PageOrientation.natural");
  EXPECT_EQ(toString(TextDirection::ltr), "TextDirection.ltr");
}

// A page of the given format and a context on it, for painting elements directly.
class CanvasTest : public ::testing::Test {
 protected:
  CanvasTest()
      : doc(testing::pinnedOptions()),
        page(doc.make<PdfPage>(PdfPageFormat::a4())),
        canvas(page.getGraphics()),
        context(canvas, doc, page) {}
  // Returns everything written to the page's first content stream so far. Output adds up within a
  // test, so an expectation has to include the earlier paints.
  std::string written() const { return text(page.contents()[0]->buffer().output()); }

  // Members are initialised in the order of declaration, and each needs the ones before it: the
  // page is made by the document, the canvas comes from the page, and the context refers to all
  // three.
  PdfDocument doc;
  PdfPage& page;
  PdfGraphics& canvas;
  Context context;
};

// An inherited value of a type of its own, so a lookup cannot meet anything a page sets.
class ThemeProbe : public Inherited {
 public:
  explicit ThemeProbe(int v) : value(v) {}
  int value;
};

TEST_F(CanvasTest, ContextInheritance) {
  // Both probes have the same type and therefore the same key, so the second replaces the first.
  Context a =
      context.inheritFromAll({std::make_shared<ThemeProbe>(1), std::make_shared<ThemeProbe>(2)});
  ASSERT_TRUE(a.dependsOn<ThemeProbe>());
  EXPECT_EQ(a.dependsOn<ThemeProbe>()->value, 2);
  // The context it was derived from must not see the new values.
  EXPECT_EQ(context.dependsOn<ThemeProbe>(), nullptr);
  EXPECT_EQ(&a.canvas(), &canvas);
  EXPECT_EQ(Directionality::of(a), TextDirection::ltr);
  canvas.setTransform(translationMatrix(10, 20));
  // localToGlobal() reads the canvas transform when called, so the context made before
  // setTransform() still gives the shifted rectangle.
  EXPECT_EQ(context.localToGlobal(PdfRect(1, 2, 3, 4)), PdfRect(11, 22, 3, 4));
}

TEST_F(CanvasTest, PositionedCountsTopDownwards) {
  std::vector<std::unique_ptr<Widget>> children;
  // The arguments are the distances from the left and the top edge. The lower edge of the child is
  // therefore 841.89 - 20 - 50 = 771.89.
  children.push_back(std::make_unique<Positioned>(
      10, 20, std::make_unique<CustomPaint>(nullptr, PdfPoint(100, 50))));
  Stack stack(std::move(children));
  stack.layout(context, BoxConstraints::tightFor(595.275590551181, 841.8897637795275).loosen());
  // With only positioned children the stack takes the largest size allowed.
  EXPECT_EQ(*stack.box, PdfRect(0, 0, 595.275590551181, 841.8897637795275));
  EXPECT_EQ(*stack.children[0]->box, PdfRect(10, 771.8897637795275, 100, 50));
  // A second layout keeps the positioned child's size.
  stack.layout(context, BoxConstraints(0, 595.275590551181, 0, 841.8897637795275));
  EXPECT_EQ(*stack.children[0]->box, PdfRect(10, 771.8897637795275, 100, 50));
}

TEST_F(CanvasTest, StackPlacesOtherChildrenByAlignment) {
  std::vector<std::unique_ptr<Widget>> children;
  children.push_back(std::make_unique<CustomPaint>(nullptr, PdfPoint(40, 30)));
  children.push_back(std::make_unique<CustomPaint>(nullptr, PdfPoint(20, 10)));
  // The stack is as large as its largest child, 40 x 30. The smaller one has 20 points free in
  // each direction, and (-1, 1) puts it at x = 0, y = 20.
  Stack stack(std::move(children), Alignment(-1, 1));
  stack.layout(context, BoxConstraints(0, 500, 0, 500));
  EXPECT_EQ(*stack.box, PdfRect(0, 0, 40, 30));
  EXPECT_EQ(*stack.children[1]->box, PdfRect(0, 20, 20, 10));  // upper-left in y-up
  // Without children the size is again the maximum, 7 x 9.
  Stack empty({});
  empty.layout(context, BoxConstraints(0, 7, 0, 9));
  EXPECT_EQ(*empty.box, PdfRect(0, 0, 7, 9));
}

TEST_F(CanvasTest, TransformsAboutTheAlignmentPoint) {
  // The alignment point is the corner at the origin, so the rotation needs no correcting shift.
  Transform turn(rotationZMatrix(1.5707963267948966),
                 std::make_unique<CustomPaint>(nullptr, PdfPoint(10, 20)), Alignment(-1, -1));
  turn.layout(context, BoxConstraints());
  // The box keeps its unrotated size: the transform affects painting, not layout.
  EXPECT_EQ(*turn.box, PdfRect(0, 0, 10, 20));
  turn.paint(context);
  // The centre (5, 10) has to stay in place. The rotation takes it to (-10, 5), so the shift is (5
  // + 10, 10 - 5) = (15, 5), as the second matrix below shows.
  Transform centred(rotationZMatrix(1.5707963267948966),
                    std::make_unique<CustomPaint>(nullptr, PdfPoint(10, 20)), Alignment::center());
  centred.layout(context, BoxConstraints());
  centred.paint(context);
  auto moved =
      Transform::translate(-10, -20, std::make_unique<CustomPaint>(nullptr, PdfPoint(10, 20)));
  moved->layout(context, BoxConstraints());
  moved->paint(context);
  // Each transform saves the state and writes its matrix; the inner pair with an identity matrix
  // comes from painting the child at its box origin.
  EXPECT_EQ(written(),
            "q 0 1 -1 0 0 0 cm q 1 0 0 1 0 0 cm Q Q "
            "q 0 1 -1 0 15 5 cm q 1 0 0 1 0 0 cm Q Q "
            "q 1 0 0 1 -10 -20 cm q 1 0 0 1 0 0 cm Q Q ");
  // Every saved state has been restored, otherwise a transform would leak into later drawing.
  EXPECT_EQ(canvas.stackDepth(), 0u);
}

TEST_F(CanvasTest, FullPageUndoesTheCurrentTransform) {
  FullPage full(true, std::make_unique<CustomPaint>(nullptr));
  // The tiny constraints are ignored and the box is the whole A4 page.
  full.layout(context, BoxConstraints(0, 1, 0, 1));
  EXPECT_EQ(*full.box, PdfRect(0, 0, 595.275590551181, 841.8897637795275));
  canvas.saveContext();
  canvas.setTransform(translationMatrix(10, 20));
  full.paint(context);
  canvas.restoreContext();
  // The shift of (10, 20) is answered by its inverse (-10, -20), so the child is drawn in page
  // coordinates again.
  EXPECT_EQ(written(), "q 1 0 0 1 10 20 cm q 1 0 0 1 -10 -20 cm q 1 0 0 1 0 0 cm Q Q Q ");
  // A zero matrix has no inverse, so painting must throw. This comes last, as the canvas stays
  // collapsed from here on.
  canvas.setTransform(glm::dmat4(0.0));
  EXPECT_THROW(full.paint(context), std::domain_error);
}

TEST_F(CanvasTest, CustomPaintSizeAndPainterArguments) {
  // Filled by the callback, so its value after painting also proves that the painter ran.
  PdfPoint received;
  CustomPaint paint([&](PdfGraphics& g, PdfPoint size) {
    received = size;
    EXPECT_EQ(&g, &canvas);
  });
  paint.layout(context, BoxConstraints());
  // Neither a size nor a child was given and the constraints are unbounded, so the default of 100
  // x 100 applies.
  EXPECT_EQ(*paint.box, PdfRect(0, 0, 100, 100));
  paint.paint(context);
  EXPECT_EQ(received, PdfPoint(100, 100));
  // Painting without a prior layout is an error even if there is no painter to call.
  CustomPaint unlaid(nullptr);
  EXPECT_THROW(unlaid.paint(context), std::logic_error);
}

TEST_F(CanvasTest, ImageFitsItsWidthAndIsClipped) {
  // Half-transparent pixels give the image an alpha channel, which is why a mask object is
  // expected further down.
  Bytes png = testing::encodeRgbaPng(200, 100, Bytes(200 * 100 * 4, 0x80));
  auto provider = std::make_shared<MemoryImage>(png);
  EXPECT_EQ(provider->width, 200);
  EXPECT_EQ(provider->orientation, PdfImageOrientation::topLeft);
  // The 200 x 100 image becomes 100 x 50 in a square box, centred with 25 points above and below.
  Image image(provider, BoxFit::fitWidth, Alignment::center(), 100.0, 100.0);
  image.layout(context, BoxConstraints());
  EXPECT_EQ(*image.box, PdfRect(0, 0, 100, 100));
  // Painted twice on purpose: both runs must name the same image, I5, through the provider's
  // cache.
  image.paint(context);
  image.paint(context);
  EXPECT_EQ(written(),
            "q 0 0 100 100 re W n q 100 0 0 50 0 25 cm /I5 Do Q Q "
            "q 0 0 100 100 re W n q 100 0 0 50 0 25 cm /I5 Do Q Q ");
  EXPECT_EQ(doc.objects().size(), 6u);  // one image object and its mask

  // Given only one side, the other follows the image's proportions.
  Image widthOnly(provider, BoxFit::fitWidth, Alignment::center(), 100.0);
  widthOnly.layout(context, BoxConstraints());
  EXPECT_EQ(*widthOnly.box, PdfRect(0, 0, 100, 50));
  Image heightOnly(provider, BoxFit::fitHeight, Alignment::center(), std::nullopt, 20.0);
  heightOnly.layout(context, BoxConstraints());
  // The width follows from the height: 20 * 200 / 100 = 40.
  EXPECT_EQ(*heightOnly.box, PdfRect(0, 0, 40, 20));

  // Another document gets its own image object.
  PdfDocument other(testing::pinnedOptions());
  auto& otherPage = other.make<PdfPage>(PdfPageFormat::a4());
  Context otherContext(otherPage.getGraphics(), other, otherPage);
  PdfImage& there = provider->resolve(otherContext);
  EXPECT_EQ(&there.document(), &other);
  // A second resolve for the same document returns the cached object instead of building another.
  EXPECT_EQ(&provider->resolve(otherContext), &there);
}

TEST_F(CanvasTest, TurnedJpegUsesItsDisplayedSize) {
  testing::Endian e(false);
  testing::JpegParts parts;
  parts.width = 400;
  parts.height = 300;
  // Tag 274 is the EXIF orientation, and 6 stands for a quarter turn. The value has 2 bytes, so it
  // is stored in the entry itself and no data area follows.
  parts.tiff = testing::buildTiff(false, {{274, 3, 1, e.u16({6})}}, {});
  auto provider = std::make_shared<MemoryImage>(testing::buildJpeg(parts));
  EXPECT_EQ(provider->displayedSize(), PdfPoint(300, 400));
  // The box has the proportions of the turned image, 300 x 400, so nothing is cropped.
  Image image(provider, BoxFit::fitWidth, Alignment::center(), 150.0, 200.0);
  image.layout(context, BoxConstraints());
  EXPECT_EQ(*image.box, PdfRect(0, 0, 150, 200));
  image.paint(context);
  // 300 x 400 scaled by 0.5, drawn with the rightTop matrix.
  EXPECT_EQ(written(), "q 0 0 150 200 re W n q 0 -200 150 0 0 200 cm /I5 Do Q Q ");
}

// Two failures with different messages: bytes of no known format, and bytes recognised as PNG
// whose header cannot be read.
TEST(MemoryImageTest, UnknownAndUndecodableBytes) {
  try {
    MemoryImage image(testing::bytes("plain text"));
    FAIL();
  } catch (const PdfException& e) {
    EXPECT_EQ(e.message(), "Unable to guess the image type 10 bytes");
  }
  // The full PNG signature followed by a chunk that breaks off within its name, so the format is
  // recognised but there are no dimensions to read.
  Bytes broken = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'};
  try {
    MemoryImage image(broken);
    FAIL();
  } catch (const PdfException& e) {
    EXPECT_EQ(e.message(), "Unable decode the image");
    // what() carries the class name as a prefix, message() does not.
    EXPECT_STREQ(e.what(), "PdfException: Unable decode the image");
  }
}

// Records the constraints it receives and reports a fixed size whatever they are. The target
// pointer is borrowed, so the variable has to outlive the save.
class Probe : public Widget {
 public:
  explicit Probe(double height, BoxConstraints* seen) : height_(height), seen_(seen) {}
  void layout(const Context&, const BoxConstraints& constraints, bool) override {
    *seen_ = constraints;
    box = PdfRect(0, 0, 10, height_);
  }
  void paint(const Context& context) override { context.canvas().drawRect(0, 0, 1, 1); }

 private:
  double height_;
  BoxConstraints* seen_;
};

TEST(DocumentTest, PageConstraintsAndOpenHeight) {
  Document document(testing::pinnedOptions());
  BoxConstraints seen;
  int builds = 0;
  // The callback captures locals by reference and runs only during save(), so they must still
  // exist then.
  document.addPage(std::make_unique<Page>(PageTheme{}, [&](const Context&) {
    ++builds;
    return std::make_unique<Probe>(300, &seen);
  }));
  BoxConstraints openSeen;
  // An infinite height asks for a page that grows with its content.
  PdfPageFormat open = PdfPageFormat::a4().copyWith(PdfPageFormat::a4().width, INFINITY);
  document.addPage(std::make_unique<Page>(
      PageTheme{open}, [&](const Context&) { return std::make_unique<Probe>(300, &openSeen); }));
  Bytes first = document.save();
  // A4 less 56.69 on each side, with zero minimums: the page offers its space without forcing it.
  EXPECT_EQ(seen, BoxConstraints(0, 481.88976377952747, 0, 728.5039370078739));
  // The content height of 300 plus both margins, 113.39, replaces the infinity; the width stays as
  // it was.
  EXPECT_EQ(document.pages()[1]->pdfPage()->pageFormat.height, 413.38582677165357);
  EXPECT_EQ(document.pages()[1]->pdfPage()->pageFormat.width, 595.275590551181);
  EXPECT_TRUE(document.laidOut());
  Bytes second = document.save();
  // The second save writes the same pages without calling the builder again, and the bytes must
  // match.
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(first, second);
  auto check = testing::qpdfCheck("document.pdf", first);
  EXPECT_EQ(check.status, 0) << check.output;
}

TEST(DocumentTest, EmptyDocumentAndFailingBuild) {
  Document empty(testing::pinnedOptions());
  std::string pdf = text(empty.save());
  // Even without pages the file needs a page tree, here an empty one.
  EXPECT_NE(pdf.find("<</Type/Pages/Kids[]/Count 0>>"), std::string::npos);

  Document failing(testing::pinnedOptions());
  failing.addPage(
      std::make_unique<Page>(PageTheme{}, [](const Context&) -> std::unique_ptr<Widget> {
        // Thrown while saving, as the callback does not run when the page is added.
        throw PdfException("Unable decode the image");
      }));
  EXPECT_THROW(failing.save(), PdfException);
  // The flag is set after the last page only, so a failed save leaves the document not laid out.
  EXPECT_FALSE(failing.laidOut());

  // A page that draws nothing has no content stream in the file.
  Document blank(testing::pinnedOptions());
  // A widget with no child goes through layout and painting but draws nothing.
  blank.addPage(std::make_unique<Page>(
      PageTheme{}, [](const Context&) { return std::make_unique<FullPage>(true, nullptr); }));
  std::string blankPdf = text(blank.save());
  EXPECT_EQ(blankPdf.find("/Contents"), std::string::npos);
  // The leading line break makes this match an object's start and not a number that merely ends in
  // 4.
  EXPECT_EQ(blankPdf.find("\n4 0 obj"), std::string::npos);
}

}  // namespace
}  // namespace tp_pdf
