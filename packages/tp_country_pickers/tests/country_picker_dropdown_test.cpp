/*
 * Drives the drop-down through real widgets: clicks, key events and direct calls go in, and the
 * selection, the handler's calls, log records and painted pixels are checked. Most tests share the
 * Picker fixture, whose filter leaves NL at index 0 and US at index 1, so the literal indices and
 * entry names below rely on that order. Log checks need a LogCapture created before the action
 * that logs.
 */
#include "tp_country_pickers/country_picker_dropdown.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <functional>
#include <memory>
#include <stdexcept>

#include "pkg_core/logging.h"
#include "pkg_icons/rv_icon.h"
#include "platform_engine/testing.h"
#include "tp_country_pickers/utils.h"

namespace tp_country_pickers {
namespace {

using platform_engine::testing::click;

// Collects this thread's log records for the life of the object.
struct LogCapture {
  // The sink holds this object's address, so a LogCapture must stay where it was created; the
  // destructor removes the sink before records goes away.
  LogCapture() {
    pkg_core::setThreadRecordSink([this](const pkg_core::LogRecord& r) { records.push_back(r); });
  }
  ~LogCapture() { pkg_core::resetThreadRecordSink(); }
  std::vector<pkg_core::LogRecord> records;
};

// sendEvent() delivers the key at once and directly to the widget, so neither focus nor a running
// event loop is needed.
void key(QWidget* widget, int code) {
  QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
}

bool netherlandsOrUs(const Country& c) { return c.isoCode == "NL" || c.isoCode == "US"; }

// The label is returned without a parent, and the drop-down or the list entry that shows it takes
// it over. The object name is what shownName() searches for.
QWidget* nameOf(const Country& c) {
  auto* label = new QLabel(QString::fromStdString(c.isoCode));
  label->setObjectName(QStringLiteral("name"));
  return label;
}

// The handler captures this, so a Picker must not be copied or moved once built. The drop-down is
// declared after picked and is therefore destroyed first, while the vector its handler writes to
// still exists.
struct Picker {
  explicit Picker(std::string initial, bool withHandler = true) {
    CountryPickerDropdown::Params params{.itemFilter = netherlandsOrUs,
                                         .itemBuilder = nameOf,
                                         .initialValue = std::move(initial),
                                         .iconDisabledColor = QColor(0xDC, 0xDC, 0xDC),
                                         .iconEnabledColor = QColor(0x12, 0x34, 0x56)};
    if (withHandler) params.onValuePicked = [this](const Country& c) { picked.push_back(c); };
    dropdown = std::make_unique<CountryPickerDropdown>(std::move(params));
    dropdown->show();
  }
  // An open list is also a child of the drop-down and holds labels of the same name. findChild()
  // returns the most direct match, which is the label of the closed row.
  QString shownName() const {
    auto* label = dropdown->findChild<QLabel*>(QStringLiteral("name"));
    return label ? label->text() : QString();
  }
  std::vector<Country> picked;
  std::unique_ptr<CountryPickerDropdown> dropdown;
};

TEST(CountryPickerDropdownTest, FilterKeepsListOrderAndInitialValueIgnoresCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"us", "US"}, {"US", "US"}, {"nl", "NL"}, {"Nl", "NL"}};
  for (auto [initial, selected] : cases) {
    Picker picker(initial);
    // The filter is a plain yes or no per country, so NL coming before US shows the order of
    // countryList() surviving it.
    ASSERT_EQ(picker.dropdown->countries().size(), 2u);
    EXPECT_EQ(picker.dropdown->countries()[0].isoCode, "NL");
    EXPECT_EQ(picker.dropdown->countries()[1].isoCode, "US");
    ASSERT_TRUE(picker.dropdown->selectedCountry()) << initial;
    EXPECT_EQ(picker.dropdown->selectedCountry()->isoCode, selected);
    EXPECT_EQ(picker.shownName(), selected);
  }
}

TEST(CountryPickerDropdownTest, UnsupportedInitialValueShowsNothingAndIsLogged) {
  // DE is a listed country that the filter removed, and "nl_NL" is a locale name and not a code;
  // both must end in the same failure.
  for (const char* initial : {"DE", "", "nl_NL"}) {
    LogCapture log;
    std::unique_ptr<Picker> picker;
    ASSERT_NO_THROW(picker = std::make_unique<Picker>(initial));
    EXPECT_TRUE(picker->dropdown->failed());
    EXPECT_FALSE(picker->dropdown->selectedCountry());
    EXPECT_EQ(picker->dropdown->size(), QSize(0, 0));
    EXPECT_EQ(picker->shownName(), QString());
    // Opening after a failure must be a no-op, since there is no selected country for the list to
    // start from.
    picker->dropdown->showPopup();
    EXPECT_EQ(picker->dropdown->popup(), nullptr);
    ASSERT_EQ(log.records.size(), 1u) << initial;
    EXPECT_EQ(log.records[0].level, pkg_core::Level::SEVERE);
    EXPECT_EQ(log.records[0].message,
              std::string("The initialValue provided is not a supported iso code! (\"") + initial +
                  "\")");
  }
  try {
    // Called directly, the lookup throws; it is the constructor that turns the exception into a
    // log record.
    CountryPickerDropdown::selectInitial({Country{"NL"}, Country{"US"}}, "DE");
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "The initialValue provided is not a supported iso code!");
  }
}

TEST(CountryPickerDropdownTest, ClickingAnEntryPicksItOnce) {
  Picker picker("nl");
  click(picker.dropdown.get());
  QWidget* popup = picker.dropdown->popup();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->isVisible());
  auto* us = popup->findChild<QWidget*>(QStringLiteral("countryPickerEntry1"));
  ASSERT_NE(us, nullptr);
  // Picker sets no item height, so 48 is the default one.
  EXPECT_EQ(us->height(), 48);
  EXPECT_EQ(us->findChild<QLabel*>()->text(), "US");
  click(us);
  ASSERT_EQ(picker.picked.size(), 1u);
  EXPECT_EQ(picker.picked[0].isoCode, "US");
  EXPECT_EQ(picker.dropdown->selectedCountry()->isoCode, "US");
  EXPECT_EQ(picker.shownName(), "US");
  // Closing hides the popup at once but leaves its deletion to the event loop, so the pointer can
  // still be read here.
  EXPECT_FALSE(popup->isVisible());
}

TEST(CountryPickerDropdownTest, KeyboardOpensMovesAndPicks) {
  Picker picker("NL");
  key(picker.dropdown.get(), Qt::Key_Space);
  QWidget* popup = picker.dropdown->popup();
  ASSERT_NE(popup, nullptr);
  // The list opens on NL, index 0. The first Down moves to 1, the second gives min(1, 2) = 1, and
  // Return picks US.
  key(popup, Qt::Key_Down);
  key(popup, Qt::Key_Down);  // stays on the last entry
  key(popup, Qt::Key_Return);
  ASSERT_EQ(picker.picked.size(), 1u);
  EXPECT_EQ(picker.picked[0].isoCode, "US");
}

TEST(CountryPickerDropdownTest, EmptyPickIsIgnored) {
  Picker picker("US");
  // With two countries the valid indices are 0 and 1, so 2 is the first one past the end.
  for (int index : {-1, 2, 99}) picker.dropdown->pickIndex(index);
  EXPECT_TRUE(picker.picked.empty());
  EXPECT_EQ(picker.dropdown->selectedCountry()->isoCode, "US");
}

TEST(CountryPickerDropdownTest, WithoutHandlerNothingOpensAndTheArrowIsDisabled) {
  Picker picker("US", /*withHandler=*/false);
  // Leaving out the handler is enough to switch to the disabled colour; no separate flag is set.
  EXPECT_EQ(picker.dropdown->shownIconColor(), QColor(0xDC, 0xDC, 0xDC));
  click(picker.dropdown.get());
  EXPECT_EQ(picker.dropdown->popup(), nullptr);
  Picker enabled("US");
  EXPECT_EQ(enabled.dropdown->shownIconColor(), QColor(0x12, 0x34, 0x56));
}

// The arrow is the kit's drop-down arrow icon in the arrow colour.
TEST(CountryPickerDropdownTest, TheArrowIsTheKitsArrowIcon) {
  Picker picker("US");
  auto* arrow = picker.dropdown->findChild<QWidget*>("dropdownArrow");
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(arrow->size(), QSize(24, 24));
  // Both arrows are painted onto equal transparent images, so they can be compared pixel by pixel.
  auto drawn = [&](const std::function<void(QPainter&)>& paint) {
    QImage image(arrow->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
  };
  // Empty render flags leave out the window background, which would otherwise fill the transparent
  // pixels and break the comparison.
  const QImage shown =
      drawn([&](QPainter& p) { arrow->render(&p, QPoint(), QRegion(), QWidget::RenderFlags()); });
  const QImage kit = drawn([&](QPainter& p) {
    pkg_icons::RVIcon::paint(p, QRectF(0, 0, 24, 24), pkg_icons::RVIcons::arrowDropDown,
                             QColor(0x12, 0x34, 0x56), 24);
  });
  EXPECT_EQ(shown, kit);
  EXPECT_FALSE(kit.isNull());
  // Counts the pixels that are not fully transparent: two blank images would be equal as well, so
  // the comparison alone proves little.
  int ink = 0;
  for (int y = 0; y < kit.height(); ++y)
    for (int x = 0; x < kit.width(); ++x) ink += qAlpha(kit.pixel(x, y)) > 0;
  EXPECT_GT(ink, 10);
}

// With the keyboard's focus the drop-down draws a ring in the arrow's colour,
// which reads on an app bar whatever its colour.
TEST(CountryPickerDropdownTest, KeyboardFocusIsARingInTheArrowColour) {
  QWidget bar;
  QPalette blue = bar.palette();
  blue.setColor(QPalette::Window, QColor(0x00, 0x5C, 0xB2));
  // Highlight and background are the same blue here, so a ring drawn in the highlight colour could
  // not be seen.
  blue.setColor(QPalette::Highlight, QColor(0x00, 0x5C, 0xB2));
  bar.setPalette(blue);
  bar.setAutoFillBackground(true);
  auto* dropdown = new CountryPickerDropdown({.itemFilter = netherlandsOrUs,
                                              .initialValue = "NL",
                                              .onValuePicked = [](const Country&) {},
                                              .iconEnabledColor = QColor(Qt::magenta)},
                                             &bar);
  bar.resize(200, 56);
  bar.show();
  QApplication::setActiveWindow(&bar);  // focus goes only to the active window
  // Counts magenta pixels along row 4, which the top line of the ring covers: it is centred on y =
  // 4 and 2 wide.
  const auto ringPixels = [dropdown] {
    const QImage shot = dropdown->grab().toImage();
    int ring = 0;
    for (int x = 0; x < shot.width(); ++x) ring += shot.pixelColor(x, 4) == QColor(Qt::magenta);
    return ring;
  };
  // The bar takes the focus first, so that the count of 0 is measured while the drop-down is
  // certain not to have it.
  bar.setFocusPolicy(Qt::StrongFocus);
  bar.setFocus();  // an active window hands its focus to the first control
  EXPECT_EQ(ringPixels(), 0);
  dropdown->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(dropdown->hasFocus());
  // Rounded corners and smoothed edges keep some pixels of the row from being pure magenta, so
  // half the width is asked for and not all of it.
  EXPECT_GT(ringPixels(), dropdown->width() / 2);
}

TEST(CountryPickerDropdownTest, HandlerFailureIsLoggedNotThrown) {
  LogCapture log;
  // No item builder is given, so the closed row shows the default flag.
  CountryPickerDropdown dropdown(
      {.itemFilter = netherlandsOrUs, .initialValue = "NL", .onValuePicked = [](const Country&) {
         throw std::runtime_error("store gone");
       }});
  EXPECT_NO_THROW(dropdown.pickIndex(1));
  // The selection is stored before the handler is called, so it stays on US although the handler
  // threw.
  EXPECT_EQ(dropdown.selectedCountry()->isoCode, "US");
  ASSERT_EQ(log.records.size(), 1u);
  EXPECT_EQ(log.records[0].message, "Picking US failed");
  // The exception's text goes into the record's error field, apart from the message.
  EXPECT_EQ(log.records[0].error, "store gone");
}

}  // namespace
}  // namespace tp_country_pickers
