/*
 * Checks how RGB colours are read from names, hex codes, rgb() texts, XYZ values and PDF
 * calibration texts, and how they are written, ordered and turned to grey, black or white. Most
 * colour results go through one helper that compares the four channels as the getters give them,
 * while stored values outside 0 to 255 are checked through the raw getters. Tests that expect a
 * log record hold a capture object, which must exist before the call under test.
 */
#include "pkg_colors/rgb.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "pkg_core/logging.h"

namespace pkg_colors {
namespace {

// Filled by position in the cases below; a value left out would be 0, so an opaque colour has to
// spell out its 255.
struct Channels {
  int red, green, blue, alpha;
};

// The checks do not stop at the first mismatch, so one run shows every wrong channel. A failure
// points into this helper, which is why the loops add a trace naming the case.
void expectChannels(const RGB& c, Channels want) {
  EXPECT_EQ(c.red(), want.red);
  EXPECT_EQ(c.green(), want.green);
  EXPECT_EQ(c.blue(), want.blue);
  EXPECT_EQ(c.alpha(), want.alpha);
}

// Collects the records of this thread at every level while alive.
class LogCapture {
 public:
  // The root level belongs to the whole process, so the old one is kept for the destructor.
  // Without the change the default WARNING level would drop the INFO records these tests look for.
  LogCapture() : saved_(pkg_core::rootLevel()) {
    pkg_core::setRootLevel(pkg_core::Level::ALL);
    // The sink holds this object's address, so the object must stay where it is until the
    // destructor has removed the sink.
    pkg_core::setThreadRecordSink([this](const pkg_core::LogRecord& r) { records.push_back(r); });
  }
  // Runs before the members are destroyed, so the sink is gone before its vector is. The thread
  // goes back to the process-wide sink, not to an earlier thread sink, so captures should not be
  // nested.
  ~LogCapture() {
    pkg_core::resetThreadRecordSink();
    pkg_core::setRootLevel(saved_);
  }
  std::vector<pkg_core::LogRecord> records;

 private:
  pkg_core::Level saved_;
};

// Names match by exact case, except "transparent". The last six characters serve as hex when no
// name fits: in "CEBLUE", CE is 206 and the unreadable BL and UE give 0. The alpha in rgba() is
// ignored, and 50% is 127.5, read as 128.
TEST(RGBFromString, ReadsNamesHexCodesAndRgbTexts) {
  const struct {
    const char* text;
    Channels want;
  } cases[] = {
      {"transparent", {0, 0, 0, 0}},
      {"TransParent", {0, 0, 0, 0}},
      {"", {0, 0, 0, 255}},
      {"AliceBlue", {240, 248, 255, 255}},
      {"#AliceBlue", {240, 248, 255, 255}},
      {"aliceblue", {206, 0, 0, 255}},  // no such name: "CEBLUE" read as hex
      {"#1a2b3c", {26, 43, 60, 255}},
      {"rgba(1,2,3,0.5)", {1, 2, 3, 255}},
      {"rgb(50%, 0, 100%)", {128, 0, 255, 255}},
      {"rgb( 12 , +7 ,9)", {12, 7, 9, 255}},
      {"P 1-1 C", {0xF8, 0xF7, 0xF2, 255}},
      {"RAL 9010", {255, 255, 254, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    expectChannels(RGB::fromString(c.text), c.want);
  }
}

TEST(RGBFromString, StoresChannelsAsGivenAndReadsThemClamped) {
  const RGB c = RGB::fromString("rgb(300,-5,x)");
  EXPECT_EQ(c.rawRed(), 300);
  EXPECT_EQ(c.rawGreen(), -5);
  EXPECT_EQ(c.rawBlue(), 0);
  expectChannels(c, {255, 0, 0, 255});
  // 0.5 % of 255 is 1.275..., a half rounds away from zero.
  EXPECT_EQ(RGB::fromString("rgb(0.2%, 1%, x%)").rawRed(), 1);
  // Halves round away from zero: 127.5 gives 128, and -0.5 still reads as 0 because of the clamp.
  EXPECT_EQ(RGB(127.5, -0.5, 254.5).red(), 128);
  EXPECT_EQ(RGB(127.5, -0.5, 254.5).green(), 0);
  EXPECT_EQ(RGB(127.5, -0.5, 254.5).blue(), 255);
}

// The record has to be written before the exception leaves, and it holds the text without its "#".
TEST(RGBFromString, ShortHexLogsThenFails) {
  LogCapture log;
  EXPECT_THROW(RGB::fromString("#fff"), std::out_of_range);
  ASSERT_EQ(log.records.size(), 1u);
  EXPECT_EQ(log.records[0].level, pkg_core::Level::INFO);
  EXPECT_EQ(log.records[0].loggerName, "Colors");
  EXPECT_EQ(log.records[0].message, "colors Invalid hex color fff");
}

// A missing value throws, unlike an unreadable one such as "x", which reads as 0.
TEST(RGBFromString, TwoValuesFail) { EXPECT_THROW(RGB::fromString("rgb(1,2)"), std::out_of_range); }

TEST(HEX2RGB, ReadsWhatItCanAndLogsOtherLengths) {
  LogCapture log;
  expectChannels(HEX2RGB("null"), {0, 0, 0, 255});
  expectChannels(HEX2RGB("#00ff7F"), {0, 255, 127, 255});
  EXPECT_TRUE(log.records.empty());
  // Digits are taken in pairs from the left, so four give FF, FF and an empty blue of 0, and five
  // leave a single digit 5 for blue. Both still yield a colour but log a record each.
  expectChannels(HEX2RGB("FFFF"), {255, 255, 0, 255});
  expectChannels(HEX2RGB("12345"), {0x12, 0x34, 0x5, 255});
  expectChannels(HEX2RGB("zz10-1"), {0, 0x10, 0, 255});  // "-1" reads as -1, clamped
  // Only "FFFF" and "12345" were logged; "zz10-1" has six characters, so its bad digits pass
  // silently.
  ASSERT_EQ(log.records.size(), 2u);
  EXPECT_EQ(log.records[0].message, "colors Invalid hex color FFFF");
  EXPECT_THROW(HEX2RGB("ab"), std::out_of_range);
}

// In "x#12#34567" the text after the first hash is "12#34567", whose last six characters include
// the second hash. Shorter texts are not padded, and "transparent" is the one result here in lower
// case.
TEST(ShortHex, UpperCasesAndKeepsTheLastSixAfterTheFirstHash) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"TRANSPARENT", "transparent"}, {"#abc123", "ABC123"}, {"x#12#34567", "#34567"},
      {"ff00ff00", "00FF00"},         {"ab", "AB"},          {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(shortHex(c.text), c.want) << c.text;
}

TEST(RGB, TextForms) {
  EXPECT_EQ(RGB(240, 248, 255).toString(), "RGB(240, 248, 255)");
  // The text shows rounded and clamped channels and omits the alpha.
  EXPECT_EQ(RGB(300, -2, 7.6, 0).toValues(), "255, 0, 8");
}

TEST(RGB, CompareToOrdersByRedGreenBlueThenAlpha) {
  EXPECT_LT(RGB(1, 9, 9).compareTo(RGB(2, 0, 0)), 0);
  EXPECT_GT(RGB(1, 2, 9).compareTo(RGB(1, 2, 8)), 0);
  EXPECT_LT(RGB(1, 2, 3, 0).compareTo(RGB(1, 2, 3, 255)), 0);
  // 1.2 reads as 1, so the two colours rank as equal.
  EXPECT_EQ(RGB(1, 2, 3).compareTo(RGB(1.2, 2, 3)), 0);
}

// Grey 101 becomes 100, so equal channels are not always kept, but alpha is. The contrast colour
// switches from white to black between greys 160 and 161; the two hex colours, with grey values
// 101 and 213, lie on either side.
TEST(RGB, MonochromeAndContrast) {
  expectChannels(RGB(101, 101, 101).monochrome(), {100, 100, 100, 255});
  expectChannels(RGB(255, 255, 255).monochrome(), {255, 255, 255, 255});
  expectChannels(RGB(10, 10, 10, 7).monochrome(), {10, 10, 10, 7});
  const struct {
    RGB color;
    int want;
  } cases[] = {{RGB(160, 160, 160), 255},
               {RGB(161, 161, 161), 0},
               {HEX2RGB("ED2E1C"), 255},
               {HEX2RGB("CFD8DC"), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.color.toString());
    expectChannels(c.color.mostContrastingBlackOrWhite(), {c.want, c.want, c.want, 255});
  }
  EXPECT_EQ(HEX2RGB("ED2E1C").monochrome().red(), 101);
  EXPECT_EQ(HEX2RGB("CFD8DC").monochrome().red(), 213);
}

// XYZ here is on a scale where white has Y = 100, and the alpha passes through unchanged.
TEST(RGB, FromXyz) {
  expectChannels(RGB::from(XYZ{95.047, 100, 108.883, 255}), {255, 255, 255, 255});
  expectChannels(RGB::from(XYZ{41.24, 21.26, 1.93, 40}), {255, 0, 0, 40});
  expectChannels(RGB::from(XYZ{0, 0, 0, 255}), {0, 0, 0, 255});
}

// The matrix lists X, Y, Z for red, then green, then blue. White's X is therefore the sum of every
// third number: 0.4124 + 0.3576 + 0.1805 = 0.9505.
constexpr const char* kSrgbCal =
    "/WhitePoint: 0.9505 1.0 1.089, /Gamma: 2.2 2.2 2.2, "
    "/Matrix: 0.4124 0.2126 0.0193 0.3576 0.7152 0.1192 0.1805 0.0722 0.9505";

TEST(RGBFromPdfCalRgbString, FullIntensityOfTheMatrix) {
  // X 0.9505, Y 1.0, Z 1.089 on the PDF scale is the white point itself.
  expectChannels(RGB::fromPdfCalRgbString(kSrgbCal), {255, 255, 255, 255});
  // Gamma does not matter at full intensity; runs of blanks are one separator.
  expectChannels(RGB::fromPdfCalRgbString("/Gamma:  1  1.8   3 , /Matrix: 0.4124 0.2126 0.0193 "
                                          "0.3576 0.7152 0.1192 0.1805 0.0722 0.9505 9 9"),
                 {255, 255, 255, 255});
  // Only the first column: the red primary.
  expectChannels(
      RGB::fromPdfCalRgbString("/Gamma: 1 1 1, /Matrix: 0.4124 0.2126 0.0193 0 0 0 0 0 0"),
      {255, 0, 0, 255});
}

// Three gamma values and nine matrix values are the minimum; here one list at a time is a value
// short.
TEST(RGBFromPdfCalRgbString, TooFewValuesFail) {
  EXPECT_THROW(RGB::fromPdfCalRgbString("/Gamma: 2.2 2.2, /Matrix: 1 0 0 0 1 0 0 0 1"),
               std::out_of_range);
  EXPECT_THROW(RGB::fromPdfCalRgbString("/Gamma: 2.2 2.2 2.2, /Matrix: 1 0 0 0 1 0 0 0"),
               std::out_of_range);
}

}  // namespace
}  // namespace pkg_colors
