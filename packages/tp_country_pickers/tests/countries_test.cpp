/*
 * Checks the country list and the flag helpers against each other: the list's size, uniqueness and
 * order, the path made from a code, the presence of a picture for each listed code, and the pixels
 * that are drawn. The picture tests read Qt resources and paint widgets, so the package's
 * resources must be linked in and a GUI application must exist when they run.
 */
#include "tp_country_pickers/countries.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tp_country_pickers/utils.h"

namespace tp_country_pickers {
namespace {

// Gives the zero-based index, or -1 for a code that is not in the list.
std::ptrdiff_t positionOf(const std::string& code) {
  const auto& list = countryList();
  auto it = std::find(list.begin(), list.end(), Country{code});
  return it == list.end() ? -1 : it - list.begin();
}

TEST(CountryListTest, HoldsEveryCodeOnceInItsFixedOrder) {
  const auto& list = countryList();
  ASSERT_EQ(list.size(), 256u);
  EXPECT_EQ(&list, &countryList());  // built once
  // The set drops duplicates, so a size still equal to the list's proves that no code occurs
  // twice.
  std::set<std::string> codes;
  for (const Country& c : list) codes.insert(c.isoCode);
  EXPECT_EQ(codes.size(), 256u);
  for (const char* extra : {"GB-ENG", "GB-NIR", "GB-SCT", "GB-WLS", "XK", "IC", "AN"}) {
    EXPECT_EQ(codes.count(extra), 1u) << extra;
  }
  for (const Country& c : list) {
    const bool plain = c.isoCode.size() == 2 &&
                       std::isupper(static_cast<unsigned char>(c.isoCode[0])) &&
                       std::isupper(static_cast<unsigned char>(c.isoCode[1]));
    EXPECT_TRUE(plain || c.isoCode.starts_with("GB-")) << c.isoCode;
  }
  EXPECT_EQ(list.front().isoCode, "AF");
  EXPECT_EQ(list.back().isoCode, "AX");
  // The table has 13 codes to a row: 12 full rows make 156, then NR and NP come before NL, which
  // gives 158.
  EXPECT_EQ(positionOf("NL"), 158);
  EXPECT_EQ(positionOf("US"), 240);
  // These neighbours are not in alphabetical order of their codes, so sorting the table by code
  // would fail here.
  EXPECT_EQ(positionOf("CI"), positionOf("CZ") + 1);
  EXPECT_EQ(positionOf("RE"), positionOf("RW") + 1);
}

TEST(CountryPickerUtilsTest, FlagAssetPathIsTheLowerCaseCode) {
  const std::pair<const char*, const char*> cases[] = {
      {"GB-ENG", "assets/gb-eng.svg"}, {"NL", "assets/nl.svg"}, {"us", "assets/us.svg"}};
  for (auto [code, path] : cases) {
    EXPECT_EQ(CountryPickerUtils::getFlagImageAssetPath(code), path);
  }
  EXPECT_EQ(CountryPickerUtils::flagResourcePath("NL"),
            ":/packages/tp_country_pickers/assets/nl.svg");
}

// Every country of the list has its picture from the published set.
TEST(CountryPickerUtilsTest, EveryCountryHasAFlagPicture) {
  // Missing codes are collected instead of stopping at the first, so a failure reports how many
  // there are.
  std::vector<std::string> missing;
  for (const Country& country : countryList()) {
    if (!QFile::exists(CountryPickerUtils::flagResourcePath(country.isoCode)))
      missing.push_back(country.isoCode);
  }
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty vector.
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first " << missing.front();
}

TEST(CountryPickerUtilsTest, FlagsFillThirtyByTwentyAndMissingOnesDrawTheDefault) {
  struct Case {
    const char* code;
    QPoint probe;
    QRgb colour;
  };
  // Probes are pixels in the 30 by 20 box. In NL each stripe is about 6.7 rows high, so row 2 lies
  // in the top one and row 17 in the bottom one. For ZZ, (15, 4) misses the cross, which passes
  // near row 10 there, and (0, 0) lies on the frame.
  const Case cases[] = {
      {"NL", {15, 2}, qRgb(0xAE, 0x1C, 0x28)},
      {"NL", {15, 17}, qRgb(0x21, 0x46, 0x8B)},
      {"US", {29, 19}, qRgb(0xB2, 0x22, 0x34)},
      {"DE", {15, 3}, qRgb(0x00, 0x00, 0x00)},
      {"DE", {15, 17}, qRgb(0xFF, 0xCE, 0x00)},
      {"GB-ENG", {2, 2}, qRgb(0xFF, 0xFF, 0xFF)},
      {"GB-ENG", {15, 10}, qRgb(0xCE, 0x11, 0x24)},
      {"ZZ", {15, 4}, qRgb(0xE0, 0xE0, 0xE0)},  // no picture: the grey default
      {"ZZ", {0, 0}, qRgb(0x9E, 0x9E, 0x9E)},
  };
  for (const Case& c : cases) {
    // The flag is created without a parent, so the test owns it; grab() below paints it without
    // showing it.
    std::unique_ptr<QWidget> flag(CountryPickerUtils::getDefaultFlagImage(Country{c.code}));
    EXPECT_EQ(flag->size(), QSize(30, 20));
    const QImage image = flag->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb got = image.pixel(c.probe);
    // Stretching smooths the edges of stripes; the probes sit inside them.
    EXPECT_NEAR(qRed(got), qRed(c.colour), 3) << c.code;
    EXPECT_NEAR(qGreen(got), qGreen(c.colour), 3) << c.code;
    EXPECT_NEAR(qBlue(got), qBlue(c.colour), 3) << c.code;
  }
}

}  // namespace
}  // namespace tp_country_pickers
