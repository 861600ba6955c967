#include "pkg_core_ui/color_extension.h"

#include <gtest/gtest.h>

#include <string>

namespace pkg_core_ui {
namespace {

QString hex(const QColor& c) { return c.name(QColor::HexRgb).mid(1).toUpper(); }

QColor fromHex(const char* h) { return QColor(QString("#") + h); }

TEST(ColorExtension, ToRGBTakesEachComponentTimes255) {
  const pkg_colors::RGB rgb = ColorExtension::toRGB(QColor::fromRgbF(1, 0.5, 0, 0));
  EXPECT_EQ(rgb.toValues(), "255, 128, 0");
  EXPECT_EQ(rgb.alpha(), 0);
}

TEST(ColorExtension, DarkenAndLightenScaleTheAmountToAPercentage) {
  const struct {
    const char* in;
    bool dark;
    int amount;
    const char* want;
  } cases[] = {
      {"FFFFFF", true, 200, "B1B1B1"}, {"FFFFFF", true, 100, "D8D8D8"},
      {"000000", true, 200, "000000"}, {"005CB2", false, 75, "007AEC"},
      {"005CB2", true, 75, "003E78"},  {"FFFFFF", true, 0, "FFFFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const QColor in = fromHex(c.in);
    const QColor got =
        c.dark ? ColorExtension::darken(in, c.amount) : ColorExtension::lighten(in, c.amount);
    EXPECT_EQ(hex(got), c.want);
    EXPECT_EQ(got.alpha(), 255);
  }
}

TEST(ColorExtension, DarkenKeepsTheColoursAlpha) {
  const QColor got = ColorExtension::darken(QColor(255, 255, 255, 100), 200);
  EXPECT_EQ(hex(got), "B1B1B1");
  EXPECT_EQ(got.alpha(), 100);
}

TEST(ColorExtension, MonochromeAndContrast) {
  EXPECT_EQ(hex(ColorExtension::monochrome(QColor(101, 101, 101))), "646464");
  EXPECT_EQ(ColorExtension::monochrome(QColor(10, 20, 30, 40)).alpha(), 40);
  EXPECT_EQ(ColorExtension::mostContrastingBlackOrWhite(fromHex("ED2E1C")), QColor(Qt::white));
  EXPECT_EQ(ColorExtension::mostContrastingBlackOrWhite(fromHex("CFD8DC")), QColor(Qt::black));
  EXPECT_EQ(ColorExtension::mostContrastingBlackOrWhite(QColor(160, 160, 160)), QColor(Qt::white));
}

TEST(ColorExtension, FromTextHashesUtf16CodeUnits) {
  const struct {
    QString text;
    const char* want;
  } cases[] = {
      {"abc", "016278"},
      {"", "000000"},
      {"A", "004100"},
      {QString::fromUtf8("\u00E9\U0001F600"), "1E0C78"},  // a surrogate pair counts twice
      {"KORVO vantor", "4CEDE6"},
      {"The quick brown fox jumps over the lazy dog", "53AD22"},  // negative hash
  };
  for (const auto& c : cases) {
    const QColor got = ColorExtension::fromText(c.text);
    EXPECT_EQ(hex(got), c.want) << c.text.toStdString();
    EXPECT_EQ(got.alpha(), 255);
  }
}

TEST(RgbExtension, ToColorTakesTheLowEightBits) {
  const QColor c = RgbExtension::toColor(pkg_colors::RGB(300, -5, 7, 128));
  EXPECT_EQ(hex(c), "FF0007");
  EXPECT_EQ(c.alpha(), 128);
  EXPECT_EQ(RgbExtension::toColor(pkg_colors::RGB(1, 2, 3, 256)).alpha(), 0);
}

TEST(ColorExtension, ContrastRatioOfKnownPairs) {
  EXPECT_NEAR(ColorExtension::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(ColorExtension::contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
  EXPECT_NEAR(ColorExtension::contrastRatio(fromHex("005CB2"), Qt::white), 6.62, 0.01);
  EXPECT_NEAR(ColorExtension::contrastRatio(fromHex("FFC107"), Qt::white), 1.63, 0.01);
}

// A colour that reaches the ratio stays; one that does not becomes the shade
// of its hue nearest in lightness that reaches it: 4.5:1 for text, 3:1 for
// outlines, rings and icons. A thin stroke that lays only part of its colour
// on a pixel (ink below 1) is judged on that pixel.
TEST(ColorExtension, ReadableOnTakesTheNearestShadeThatReachesTheRatio) {
  const struct {
    const char* colour;
    const char* background;
    double ratio;
    bool kept;
    double ink = 1;
  } cases[] = {
      {"198754", "FFFFFF", 4.5, true},       {"2196F3", "FFFFFF", 4.5, false},
      {"FF0000", "FFFFFF", 4.5, false},      {"2196F3", "FFFFFF", 3.0, true},
      {"FFC107", "4A4A4A", 4.5, true},       {"FFC107", "FFFFFF", 4.5, false},
      {"198754", "4A4A4A", 4.5, false},      {"DC3545", "4A4A4A", 4.5, false},
      {"2196F3", "4A4A4A", 4.5, false},      {"4A4A4A", "000000", 4.5, false},
      {"4A4A4A", "000000", 3.0, false},      {"9E9E9E", "FFFFFF", 4.5, false},
      {"DCDCDC", "FFFFFF", 4.5, false},      {"DC3545", "FFFFFF", 4.5, true},
      {"5A5A5A", "000000", 3.0, false, 0.8}, {"005CB2", "FFFFFF", 3.0, true, 0.8},
      {"005CB2", "FFFFFF", 4.5, false, 0.8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.colour) + " on " + c.background + " at " + std::to_string(c.ratio) +
                 " with ink " + std::to_string(c.ink));
    const QColor colour = fromHex(c.colour);
    const QColor background = fromHex(c.background);
    // The pixel the colour makes where it lays `ink` of itself over the background.
    const auto drawn = [&](const QColor& shade) {
      const auto laid = [&](double s, double b) { return b + (s - b) * c.ink; };
      return QColor::fromRgbF(laid(shade.redF(), background.redF()),
                              laid(shade.greenF(), background.greenF()),
                              laid(shade.blueF(), background.blueF()));
    };
    const QColor shade = ColorExtension::readableOn(colour, background, c.ratio, c.ink);
    EXPECT_EQ(shade == colour, c.kept);
    EXPECT_GE(ColorExtension::contrastRatio(drawn(shade), background), c.ratio);
    if (c.kept) continue;
    if (colour.hslHue() >= 0) {
      EXPECT_NEAR(shade.hslHue(), colour.hslHue(), 3);
    }
    // Nearest: two 255ths of lightness back towards the colour do not reach it.
    const double back =
        shade.lightnessF() + (shade.lightnessF() < colour.lightnessF() ? 2 : -2) / 255.0;
    const QColor closer = QColor::fromHslF(shade.hslHueF(), shade.hslSaturationF(), back);
    EXPECT_LT(ColorExtension::contrastRatio(drawn(closer), background), c.ratio);
  }
  // Text is the default.
  EXPECT_NE(ColorExtension::readableOn(fromHex("2196F3"), fromHex("FFFFFF")), fromHex("2196F3"));
}

}  // namespace
}  // namespace pkg_core_ui
