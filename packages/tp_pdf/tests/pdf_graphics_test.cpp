/*
 * Draws on a page and compares the operators in its content stream, read straight from the buffer
 * without saving, so no compression or file structure is involved. The tests follow three things
 * the drawing calls keep in step: the text written, the current transform with its saved states,
 * and the page's mark of having been drawn on. A last group checks the value types for colours,
 * points, rectangles and page formats.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "jpeg_builder.h"
#include "test_support.h"
#include "tp_pdf/pdf_image.h"
#include "tp_pdf/widgets/widget.h"

namespace tp_pdf {
namespace {

// The order of the members matters: the page is made by the document and the graphics by the page,
// and members are initialised in the order they are declared.
class GraphicsTest : public ::testing::Test {
 protected:
  GraphicsTest()
      : doc(testing::pinnedOptions()),
        page(doc.make<PdfPage>(PdfPageFormat::a4())),
        g(page.getGraphics()) {}
  std::string written() const { return testing::text(page.contents()[0]->buffer().output()); }

  PdfDocument doc;
  PdfPage& page;
  PdfGraphics& g;
};

TEST_F(GraphicsTest, CutMarkPainterBytes) {
  g.moveTo(0, 100);
  g.lineTo(42.5, 100);
  g.setStrokeColor(PdfColor::black());
  g.setLineWidth(0.5669291338582678);
  // Building a path and setting colour or width leave no ink, so only the stroke sets the mark. A
  // page without it has its stream dropped on save.
  EXPECT_FALSE(page.drawnOn);
  g.strokePath();
  EXPECT_TRUE(page.drawnOn);
  // Numbers keep at most five decimals and lose trailing zeros, so the line width becomes 0.56693.
  EXPECT_EQ(written(), "0 100 m 42.5 100 l 0 0 0 RG 0.56693 w S ");
}

TEST_F(GraphicsTest, OtherOperators) {
  g.reset();
  g.drawRect(1, 2, 3.5, 4);
  g.drawBox(PdfRect(0, 0, 10, 20));
  g.clipPath();
  EXPECT_EQ(written(), "0 Tr 1 2 3.5 4 re 0 0 10 20 re W n ");
  // Clipping ends the path without painting it, so it does not count as drawing.
  EXPECT_FALSE(page.drawnOn);
}

TEST_F(GraphicsTest, StateStackAndTransforms) {
  g.restoreContext();  // nothing saved: nothing written
  EXPECT_EQ(written(), "");
  g.setTransform(translationMatrix(5, 6));
  const glm::dmat4 before = g.getTransform();
  g.saveContext();
  g.setTransform(translationMatrix(10, 20));
  // Transforms add up: 5 + 10 and 6 + 20.
  EXPECT_EQ(g.getTransform(), translationMatrix(15, 26));
  g.restoreContext();
  EXPECT_EQ(g.getTransform(), before);
  // The one saved state is already used up, so this call writes no second Q; an unmatched Q would
  // make the content invalid.
  g.restoreContext();
  EXPECT_EQ(written(), "1 0 0 1 5 6 cm q 1 0 0 1 10 20 cm Q ");

  // A quarter turn writes its near-zero cosines as 0, never -0.
  g.setTransform(rotationZMatrix(M_PI / 2));
  // The first 36 characters are the output checked above. The cosine of a quarter turn comes out
  // near 6e-17, not exactly 0.
  EXPECT_EQ(written().substr(36), "0 1 -1 0 0 0 cm ");
  // The transform applies the new matrix first: T x m.
  glm::dvec4 p = g.getTransform() * glm::dvec4(1, 0, 0, 1);
  EXPECT_NEAR(p.x, 5, 1e-12);
  EXPECT_NEAR(p.y, 7, 1e-12);
}

TEST_F(GraphicsTest, NonFiniteOperandsThrowAndWriteNothing) {
  // The bad value is the second operand, so all operands must be checked before the first is
  // written, or half an operator would remain.
  EXPECT_THROW(g.lineTo(1, std::nan("")), PdfException);
  EXPECT_THROW(g.setTransform(translationMatrix(INFINITY, 0)), PdfException);
  EXPECT_EQ(written(), "");
}

TEST_F(GraphicsTest, DrawImageOrientationMatrices) {
  // Each matrix maps the unit square onto the same box, 100 wide and 50 high at (10, 20). For
  // orientation 6, (0, 0) goes to (10, 70), (1, 0) to (10, 20) and (0, 1) to (110, 70): a quarter
  // turn that still fills the box.
  const std::pair<int, const char*> cases[] = {
      {1, "q 100 0 0 50 10 20 cm"},    {2, "q -100 0 0 50 110 20 cm"},
      {3, "q -100 0 0 -50 110 70 cm"}, {4, "q 100 0 0 -50 10 70 cm"},
      {5, "q 0 -50 -100 0 110 70 cm"}, {6, "q 0 -50 100 0 10 70 cm"},
      {7, "q 0 50 100 0 10 20 cm"},    {8, "q 0 50 -100 0 110 20 cm"},
  };
  for (auto& [orientation, expected] : cases) {
    // A new document for each case keeps the image at number 5.
    PdfDocument d(testing::pinnedOptions());
    auto& p = d.make<PdfPage>(PdfPageFormat::a4());
    auto& graphics = p.getGraphics();
    testing::Endian e(true);
    testing::JpegParts parts;
    // Tag 274 is the EXIF orientation, stored as one 16-bit value (type 3).
    parts.tiff = testing::buildTiff(
        true, {{274, 3, 1, e.u16({static_cast<std::uint32_t>(orientation)})}}, {});
    auto& image = PdfImage::jpeg(d, testing::buildJpeg(parts));
    graphics.drawImage(image, 10, 20, 100, 50);
    // Drawing twice shows that each call restores the state it saved; otherwise the second matrix
    // would act on top of the first.
    graphics.drawImage(image, 10, 20, 100, 50);
    EXPECT_EQ(testing::text(p.contents()[0]->buffer().output()),
              std::string(expected) + " /I5 Do Q " + expected + " /I5 Do Q ");
    EXPECT_EQ(p.xObjects().size(), 1u);
    EXPECT_TRUE(p.drawnOn);
  }
}

TEST(GeometryValuesTest, ColoursPointsRectsAndFormats) {
  EXPECT_EQ(PdfColor::black().toInt(), 0xFF000000u);
  // Half of 255 is 127.5, which rounds up to 0x80; alpha sits in the top byte.
  EXPECT_EQ(PdfColor(1, 0.5, 0).toInt(), 0xFFFF8000u);
  EXPECT_EQ(PdfColor::black().toString(), "PdfColor(0.0, 0.0, 0.0, 1.0)");
  EXPECT_EQ(PdfColor(0, 0, 0, 1), PdfColor::black());
  EXPECT_EQ(PdfPoint(1, 2.5).translate(1, 1).toString(), "PdfPoint(2.0, 3.5)");
  PdfRect r = PdfRect::fromLBRT(10, 20, 110, 70);
  EXPECT_EQ(r.width, 100);
  EXPECT_EQ(r.height, 50);
  EXPECT_EQ(r.leftBottom(), PdfPoint(10, 20));
  EXPECT_EQ(r.toString(), "PdfRect(10.0, 20.0, 100.0, 50.0)");
  EXPECT_EQ(PdfRect::fromPoints({1, 2}, {3, 4}), PdfRect(1, 2, 3, 4));

  const PdfPageFormat a4 = PdfPageFormat::a4();
  // Compared exactly: 210 mm is 210 * 72 / 25.4 points, and the margins are 20 mm.
  EXPECT_EQ(a4.width, 595.275590551181);
  EXPECT_EQ(a4.height, 841.8897637795275);
  EXPECT_EQ(a4.marginLeft, 56.69291338582677);
  const PdfPageFormat landscape = a4.copyWith(841.8897637795275, 595.275590551181);
  EXPECT_EQ(landscape.marginTop, 56.69291338582677);
  EXPECT_FALSE(landscape == a4);
  EXPECT_NE(landscape.hash(), a4.hash());
  EXPECT_EQ(a4.toString(),
            "PdfPageFormat 595.275590551181x841.8897637795275 margins:56.69291338582677, "
            "56.69291338582677, 56.69291338582677, 56.69291338582677");
  EXPECT_EQ(doubleToText(INFINITY), "Infinity");
  // A whole mantissa keeps its ".0" in exponent form too.
  EXPECT_EQ(doubleToText(1e21), "1.0e+21");
  EXPECT_EQ(toString(PdfTextRenderingMode::fill), "PdfTextRenderingMode.fill");
}

}  // namespace
}  // namespace tp_pdf
