/*
 * Checks the conversion from millimetres to points and the rectangle built on it: size, equality,
 * hash, text and JSON. Rectangles hold two corners in points, and toDimensionsInMm turns their
 * distance into a paper size. Corners may come in either order.
 */
#include "pkg_core/pdf_rect.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unordered_set>

#include "pkg_core/units.h"

namespace pkg_core {
namespace {

TEST(UnitsTest, MillimetresToPoints) {
  // 25.4 mm is one inch, which is 72 points.
  EXPECT_DOUBLE_EQ(Units::mm2pt(25.4), 72.0);
  EXPECT_EQ(Units::mm2pt(210), 210 * 2.834645669291339);
}

TEST(UnitsTest, A4IsPortraitAt210By297Millimetres) {
  EXPECT_EQ(Units::kA4, PdfRect(0, 0, 595.2755905511812, 841.8897637795277));
  EXPECT_EQ(Units::kA4.toDimensionsInMm(), "210x297");
}

TEST(PdfRectTest, DimensionsInHalfMillimetres) {
  const double pt = Units::kPointsPerMm;
  struct Case {
    PdfRect rect;
    const char* expected;
  };
  // Each side is rounded to the nearest half millimetre, halves upward: 148.3 doubles to 296.6,
  // rounds to 297 and gives 148.5, while 148.2 gives 296.4, then 296 and 148. 99.75 lies midway
  // and becomes 100, written without ".0". The last case swaps the corners of A4 and must give the
  // same size.
  const Case cases[] = {
      {{0, 0, 595.2755905511812, 841.8897637795277}, "210x297"},
      {{0, 0, 419.5275590551181, 595.2755905511812}, "148x210"},
      {{0, 0, 148.3 * pt, 210 * pt}, "148.5x210"},
      {{0, 0, 148.2 * pt, 210 * pt}, "148x210"},
      {{0, 0, 99.75 * pt, 50 * pt}, "100x50"},
      {{0, 0, 0, 0}, "0x0"},
      {{595.2755905511812, 841.8897637795277, 0, 0}, "210x297"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rect.toDimensionsInMm(), c.expected);
}

TEST(PdfRectTest, HugeBoxesWriteAllTheirDigits) {
  // 1e300 points are about 3.5e299 mm: 300 digits, no exponent.
  const std::string text = PdfRect(0, 0, 1e300, 0).toDimensionsInMm();
  // 300 digits for the width plus the two characters of "x0".
  ASSERT_EQ(text.size(), 302u) << text;
  EXPECT_EQ(text.substr(0, 6), "352777");
  EXPECT_EQ(text.find_first_not_of("0123456789"), 300u);
  EXPECT_EQ(text.substr(300), "x0");
}

TEST(PdfRectTest, SizeEmptinessEqualityAndHash) {
  // The first corner lies above and to the right of the second, so a plain subtraction would give
  // -10 and -20.
  const PdfRect r(10, 20, 0, 0);
  EXPECT_EQ(r.width(), 10);
  EXPECT_EQ(r.height(), 20);
  EXPECT_FALSE(r.isEmpty());
  EXPECT_TRUE(PdfRect().isEmpty());
  EXPECT_TRUE(PdfRect(0, 0, 0, 0).isEmpty());
  const PdfRect a(1, 2, 3, 4), b(1, 2, 3, 4);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, PdfRect(1, 2, 3, 5));
  EXPECT_EQ(std::hash<PdfRect>{}(a), std::hash<PdfRect>{}(b));
  // -0.0 equals 0.0, so these rectangles are equal and must hash alike; hashing the raw bits would
  // break lookups in unordered containers.
  EXPECT_EQ(std::hash<PdfRect>{}(PdfRect(-0.0, 0, 0, 0)), std::hash<PdfRect>{}(PdfRect()));
  std::unordered_set<PdfRect> set{a, b};
  EXPECT_EQ(set.size(), 1u);
}

TEST(PdfRectTest, TextAndJsonForms) {
  const PdfRect a4(0, 0, 595.2755905511812, 841.8897637795277);
  EXPECT_EQ(a4.toString(),
            "PdfRect(llx=0.0, lly=0.0, urx=595.2755905511812, ury=841.8897637795277, size: "
            "210x297)");
  // Whole coordinates stay floating numbers in the JSON, so 1 is written as 1.0.
  EXPECT_EQ(PdfRect(1, 2, 3, 4.5).toJson().dump(), R"({"llx":1.0,"lly":2.0,"urx":3.0,"ury":4.5})");
}

}  // namespace
}  // namespace pkg_core
