/*
 * Runs the picker in a shown window and checks what it displays, stores and logs. Screen builds
 * the providers, the texts and an optional theme around one picker that starts in Dutch; tests
 * then drive it by clicks, pickIndex() or setDisabled(). A language change replaces the drop-down
 * and a cookie write finishes in a later turn, so tests fetch dropdown() anew and wait for the
 * outcome. Pixel contrast tells whether the picker is drawn dimmed.
 */
#include "pkg_locale/rv_locale_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "fake_application.h"
#include "pkg_core_ui/color_extension.h"
#include "pkg_locale/intl.h"
#include "pkg_locale/pkg_locale_text.h"
#include "pkg_locale/rv_locale_model.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "platform_engine/testing.h"
#include "tp_country_pickers/country_picker_dropdown.h"

namespace pkg_locale {
namespace {

using pkg_state_management::RVMultiProvider;
using pkg_state_management::RVProvider;

// Has to equal the picker's own kInactive, which is local to its source file and cannot be used
// from here.
const QColor kInactive(0xDC, 0xDC, 0xDC);

// A window with the application object, the locale model and (unless left
// out) the locale texts above one picker.
struct Screen {
  explicit Screen(bool disabled, bool withTexts = true,
                  std::optional<pkg_themes::RVThemeData> theme = std::nullopt) {
    Intl::reset();
    // Set before any widget exists, so the first drop-down is built with Dutch selected.
    Intl::setDefaultLocale("nl_NL");
    // Installed ahead of the picker, which looks up its icon colour while it builds the drop-down.
    if (theme) themeScope = pkg_themes::RVThemeScope::install(&window, *theme);
    auto* layout = new QVBoxLayout(&window);
    auto* scope = new RVMultiProvider(
        {RVProvider<pkg_core_ui::IApplication>{.create = [this](QWidget*) { return application; }},
         RVProvider<RVLocaleModel>::make()},
        [=, this](QWidget* parent) {
          auto* page = new QWidget(parent);
          if (withTexts) {
            pkg_core_ui::RVLocalizations::install(page, pkg_core_ui::RVLocale("nl", "NL"),
                                                  {PkgLocaleText::delegate()});
          }
          auto* column = new QVBoxLayout(page);
          // The texts have to be installed on page by now, because building the drop-down looks
          // for them above the picker.
          picker = new RVLocalePicker(disabled, "userlocale", page);
          column->addWidget(picker);
          return page;
        },
        &window);
    layout->addWidget(scope);
    window.resize(320, 160);
    window.show();
    // Clicks go through the native window handle, so the window has to be on screen before a test
    // begins.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The provider creates the model itself, so the test looks it up from the picker's place in
    // the tree.
    model = RVProvider<RVLocaleModel>::maybeOf(picker);
  }
  ~Screen() { Intl::reset(); }

  // The language the closed drop-down shows (not the names in its open list).
  QString shownName() const {
    auto* dropdown = picker->dropdown();
    if (dropdown == nullptr) return {};
    // Rows in the open list use the same object name, so a plain findChild() could return one of
    // those instead of the closed row.
    for (auto* name : dropdown->findChildren<QLabel*>(QStringLiteral("languageName"))) {
      if (!dropdown->popup() || !dropdown->popup()->isAncestorOf(name)) return name->text();
    }
    return {};
  }
  // A real click at the drop-down, routed by the window like a user's.
  void clickDropdown() {
    auto* dropdown = picker->dropdown();
    // The point is mapped to the window and the click sent there, so Qt itself picks the receiver.
    // A click sent straight to the drop-down would bypass the blocker and could not show that a
    // disabled picker ignores it.
    const QPoint at = dropdown->mapTo(&window, dropdown->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
  }

  // Declared before window and so destroyed after it: the application is still there while the
  // widgets are torn down.
  std::shared_ptr<FakeApplication> application = std::make_shared<FakeApplication>();
  QWidget window;
  // Not owned here: the picker belongs to the widget tree under window.
  RVLocalePicker* picker = nullptr;
  RVLocaleModel* model = nullptr;
  pkg_themes::RVThemeScope* themeScope = nullptr;
};

// Changes only the icon colour of the light default theme, so a colour difference in a test comes
// from that value.
pkg_themes::RVThemeData themeWithIcons(std::uint32_t rgb) {
  pkg_themes::RVThemeData theme = pkg_themes::defaultThemeData(pkg_themes::RVBrightness::light);
  theme.iconTheme.color = pkg_themes::RVColor::rgb(rgb);
  return theme;
}

TEST(RVLocalePickerTest, ShowsDutchFirstAndTheCurrentLanguage) {
  Screen screen(false);
  auto* dropdown = screen.picker->dropdown();
  ASSERT_NE(dropdown, nullptr);
  ASSERT_EQ(dropdown->countries().size(), 2u);
  EXPECT_EQ(dropdown->countries()[0].isoCode, "NL");
  // Later tests rely on this order: countryPickerEntry1 and pickIndex(1) both mean English.
  EXPECT_EQ(dropdown->countries()[1].isoCode, "US");
  EXPECT_EQ(dropdown->selectedCountry()->isoCode, "NL");
  EXPECT_EQ(screen.shownName(), "Nederlands");
  // No theme installed: the icon colour of the toolkit's default theme.
  const auto fallback =
      pkg_themes::defaultThemeData(pkg_themes::RVBrightness::light).iconTheme.color;
  ASSERT_TRUE(fallback.has_value());
  // Compared with the default theme's own value instead of a literal, so a change of that default
  // does not break the test.
  EXPECT_EQ(dropdown->shownIconColor(), pkg_themes::toQColor(*fallback));
}

TEST(RVLocalePickerTest, ArrowAndNameTakeTheThemesIconColour) {
  Screen screen(false, true, themeWithIcons(0x336699));
  EXPECT_EQ(screen.picker->dropdown()->shownIconColor(), QColor(0x33, 0x66, 0x99));
  // The new colour makes the theme watch replace the drop-down, so the checks below ask the picker
  // for the current one.
  screen.themeScope->setData(themeWithIcons(0xAA5500));
  EXPECT_EQ(screen.picker->dropdown()->shownIconColor(), QColor(0xAA, 0x55, 0x00));
  auto* name = screen.picker->dropdown()->findChild<QLabel*>(QStringLiteral("languageName"));
  EXPECT_EQ(name->palette().color(QPalette::WindowText), QColor(0xAA, 0x55, 0x00));
}

TEST(RVLocalePickerTest, PickingEnglishStoresItAndShowsTheUsFlag) {
  Screen screen(false);
  LogCapture log;
  screen.clickDropdown();
  QWidget* popup = screen.picker->dropdown()->popup();
  ASSERT_NE(popup, nullptr);
  QWidget* english = popup->findChild<QWidget*>(QStringLiteral("countryPickerEntry1"));
  ASSERT_NE(english, nullptr);
  QTest::mouseClick(english, Qt::LeftButton);
  // The model changes and the write is recorded during the pick itself. The cookie is stored only
  // when the fake's timer fires.
  EXPECT_EQ(screen.model->locale(), "en_US");
  ASSERT_EQ(screen.application->writes.size(), 1u);
  EXPECT_EQ(screen.application->writes[0],
            (std::pair<std::string, std::string>{"userlocale", "en_US"}));
  // A new drop-down for the new locale replaces the one that was picked from.
  auto* picked = screen.picker->dropdown();
  // Waits for both results, since the new drop-down and the stored cookie come in later turns and
  // in no promised order.
  ASSERT_TRUE(platform_engine::testing::waitUntil(
      [&] { return screen.picker->dropdown() != picked && !screen.application->cookies.empty(); }));
  EXPECT_EQ(screen.picker->dropdown()->selectedCountry()->isoCode, "US");
  EXPECT_EQ(screen.shownName(), "English");
  EXPECT_EQ(screen.application->cookies["userlocale"], "en_US");
  // The record looked for comes from trace() in onValuePicked(), which adds the country code as
  // its argument.
  const auto info = log.messages(pkg_core::Level::INFO);
  EXPECT_NE(std::find(info.begin(), info.end(), "RVLocalePicker.onValuePicked(US)"), info.end());
  EXPECT_TRUE(log.messages(pkg_core::Level::SEVERE).empty());
}

// A language picked from the keyboard leaves the focus on the picker, which
// shows it in the new language.
TEST(RVLocalePickerTest, TheFocusStaysOnThePickerAcrossAPick) {
  Screen screen(false);
  QApplication::setActiveWindow(&screen.window);  // focus goes only to the active window
  // Used only to compare addresses, as the old drop-down may be deleted by the time the wait ends.
  auto* picked = screen.picker->dropdown();
  picked->setFocus(Qt::TabFocusReason);
  // Picks without the mouse, so the focus is still on the old drop-down when rebuild() records it
  // in hadFocus.
  picked->pickIndex(1);
  ASSERT_TRUE(
      platform_engine::testing::waitUntil([&] { return screen.picker->dropdown() != picked; }));
  EXPECT_EQ(QApplication::focusWidget(), screen.picker->dropdown());
}

// How far the picker's drawn pixels stand out from the window under it at
// the most (its flag's stripes, its name, its arrow).
double strongestInk(Screen& screen) {
  // Lets pending layout and paint work run before the picture is taken.
  QCoreApplication::processEvents();
  const QImage image = screen.window.grab().toImage();
  // The corner pixel serves as the background, because the layout's margins keep the picker away
  // from it.
  const QColor page = image.pixelColor(0, 0);
  const QRect area(screen.picker->mapTo(&screen.window, QPoint(0, 0)), screen.picker->size());
  // Equal colours have a contrast ratio of 1, so a picker that draws nothing yields 1.
  double strongest = 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      strongest = std::max(
          strongest, pkg_core_ui::ColorExtension::contrastRatio(image.pixelColor(x, y), page));
    }
  }
  return strongest;
}

TEST(RVLocalePickerTest, DisabledPickerIgnoresClicksAndIsGrey) {
  Screen screen(true);
  // Drawn greyed as a whole while it ignores input, its flag too.
  const double greyed = strongestInk(screen);
  auto* dropdown = screen.picker->dropdown();
  EXPECT_EQ(dropdown->shownIconColor(), kInactive);
  auto* name = dropdown->findChild<QLabel*>(QStringLiteral("languageName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->palette().color(QPalette::WindowText), kInactive);
  // The point lies inside the drop-down, but the blocker lets the click pass by and no list opens.
  screen.clickDropdown();
  EXPECT_EQ(screen.picker->dropdown()->popup(), nullptr);

  // Replaces the drop-down although the country is still NL, because setDisabled() clears
  // shownCountry_. The dropdown and name pointers taken above are outdated from here on.
  screen.picker->setDisabled(false);
  QCoreApplication::processEvents();  // lays the new drop-down out
  EXPECT_NE(screen.picker->dropdown()->shownIconColor(), kInactive);
  const double shown = strongestInk(screen);
  // The enabled picker needs more than twice the contrast: a greyed value of 3 would demand over
  // 6.
  EXPECT_LT(greyed * 2, shown) << greyed << " against " << shown;
  // Greyed again when a run takes it again, and only then.
  screen.picker->setDisabled(true);
  // Equality shows that switching back and forth does not add up. Two dimmings on top of each
  // other would leave 0.38 times 0.38, about 0.14, of the picker's strength.
  EXPECT_DOUBLE_EQ(strongestInk(screen), greyed);
  screen.picker->setDisabled(false);
  EXPECT_DOUBLE_EQ(strongestInk(screen), shown);
  screen.clickDropdown();
  EXPECT_NE(screen.picker->dropdown()->popup(), nullptr);
}

TEST(RVLocalePickerTest, FailedCookieWriteIsLogged) {
  Screen screen(false);
  // Makes the fake answer with an error instead of storing the cookie; the attempt still appears
  // in writes.
  screen.application->failSet = true;
  LogCapture log;
  screen.picker->dropdown()->pickIndex(1);
  // The error arrives through the callback in a later turn, so the log is still empty right after
  // the pick.
  ASSERT_TRUE(platform_engine::testing::waitUntil(
      [&] { return !log.messages(pkg_core::Level::SEVERE).empty(); }));
  // The error's own text is passed to the logger separately, so the message holds just the locale
  // and the key.
  EXPECT_EQ(log.messages(pkg_core::Level::SEVERE),
            std::vector<std::string>{"Storing en_US under \"userlocale\" failed"});
  EXPECT_EQ(screen.model->locale(), "en_US");  // the choice holds for this run
}

TEST(RVLocalePickerTest, WithoutLocaleTextsItShowsNothingAndSaysWhy) {
  // Capturing starts before the screen is built, because the picker reports the missing texts
  // during its construction.
  LogCapture log;
  Screen screen(false, /*withTexts=*/false);
  EXPECT_EQ(screen.picker->dropdown(), nullptr);
  const auto severe = log.messages(pkg_core::Level::SEVERE);
  // Exactly one record: another attempt to build the drop-down would log the same message again.
  ASSERT_EQ(severe.size(), 1u);
  EXPECT_EQ(severe[0], "The locale picker has no locale texts above it");
}

TEST(RVLocalePickerTest, LanguageNames) {
  EXPECT_EQ(RVLocalePicker::translateCountry("NL"), "Nederlands");
  EXPECT_EQ(RVLocalePicker::translateCountry("US"), "English");
  try {
    RVLocalePicker::translateCountry("DE");
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    // The rejected code is part of the message, so a log tells which country had no name.
    EXPECT_STREQ(e.what(), "Unhandled DE isoCode");
  }
}

}  // namespace
}  // namespace pkg_locale
