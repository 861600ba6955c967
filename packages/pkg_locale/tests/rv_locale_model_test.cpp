/*
 * Exercises the locale model and the text lookup against Intl, whose default locale outlives a
 * single model. The fixture therefore resets Intl around each test. The initLocale() tests feed a
 * system locale through detect(), take cookies from FakeApplication and wait in settle(), because
 * the answer comes in a later turn of the event loop. Several tests run a table of cases in one
 * body, so a row must set up its own starting state.
 */
#include "pkg_locale/rv_locale_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <QWidget>
#include <optional>

#include "fake_application.h"
#include "pkg_core_ui/navigator_key.h"
#include "pkg_locale/intl.h"
#include "pkg_locale/pkg_locale_text.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "platform_engine/testing.h"

namespace pkg_locale {
namespace {

using pkg_core_ui::RVLocale;

class RVLocaleModelTest : public ::testing::Test {
 protected:
  void SetUp() override { Intl::reset(); }
  void TearDown() override {
    // The detector is removed as well, or a later test would detect the locale supplied by this
    // one.
    Intl::setDetector({});
    Intl::reset();
  }
  static void detect(std::optional<std::string> system) {
    // Captured by value, because the detector is called after this function has returned.
    Intl::setDetector([system] { return system; });
  }
  static void settle(QFuture<void> future) {
    // A failed ASSERT_TRUE leaves only this helper, so the calling test still goes on to its own
    // checks.
    ASSERT_TRUE(platform_engine::testing::waitUntil([&] { return future.isFinished(); }));
    QCoreApplication::processEvents();  // the second notifications
  }
};

TEST_F(RVLocaleModelTest, NormalisesLongLocaleTexts) {
  // The first two rows lose their script part. The next three have at most five characters and
  // stay as they are. The last has six, so "de" and "E1" are joined.
  const std::pair<const char*, const char*> cases[] = {
      {"zh_Hant_TW", "zh_TW"}, {"sr_Latn_RS", "sr_RS"}, {"en_US", "en_US"}, {"nl", "nl"}, {"", ""},
      {"de_DE1", "de_E1"},
  };
  for (auto [text, normalised] : cases) {
    EXPECT_EQ(RVLocaleModel::normalizeLocale(text), normalised) << text;
  }
}

TEST_F(RVLocaleModelTest, SettingNotifiesTwiceForAChangeAndNeverForTheSameLocale) {
  struct Case {
    const char* before;  // nullptr: no default yet
    const char* value;
    const char* after;
    int immediate;
    int total;
  };
  // Rows three and four end on the locale that was already set, so nothing is notified: fr_FR
  // falls back to nl_NL, which is the starting value. From en_US the same fallback is a change,
  // giving one notification at once and one from the queue.
  const Case cases[] = {
      {nullptr, "en_US", "en_US", 1, 2}, {"nl_NL", "en_US", "en_US", 1, 2},
      {"en_US", "en_US", "en_US", 0, 0}, {"nl_NL", "fr_FR", "nl_NL", 0, 0},
      {"en_US", "de_DE", "nl_NL", 1, 2}, {"en_US", "", "nl_NL", 1, 2},
  };
  for (const Case& c : cases) {
    // Set in Intl directly, before the listener exists, so that preparing the row is not counted.
    Intl::setDefaultLocale(c.before ? std::optional<std::string>(c.before) : std::nullopt);
    RVLocaleModel model;
    int notifications = 0;
    model.addListener([&] { ++notifications; });
    model.setLocale(c.value);
    // Counted before the event loop turns, so only the direct notification is in. The total below
    // includes the queued one, which needs the model to be still alive.
    EXPECT_EQ(notifications, c.immediate) << c.value;
    QCoreApplication::processEvents();
    EXPECT_EQ(notifications, c.total) << c.value;
    EXPECT_EQ(model.locale(), c.after);
    EXPECT_EQ(Intl::defaultLocale(), c.after);
  }
  // The default locale is also Qt's, so formatting follows it.
  EXPECT_EQ(QLocale().name(), "nl_NL");
}

TEST_F(RVLocaleModelTest, DerivedValuesFollowTheLocale) {
  RVLocaleModel model;
  EXPECT_EQ(model.locale(), "en_US");  // the system locale before anything is detected
  model.setLocale("nl_NL");
  EXPECT_EQ(model.language(), "nl");
  EXPECT_EQ(model.country(), "NL");
  EXPECT_EQ(model.localeObject(), RVLocale("nl", "NL"));
  ASSERT_EQ(RVLocaleModel::locales().size(), 2u);
  EXPECT_EQ(RVLocaleModel::locales()[0].locale, "nl_NL");
  EXPECT_EQ(RVLocaleModel::locales()[1].locale, "en_US");
  EXPECT_EQ(RVLocaleModel::supportedLocales(),
            (std::vector<RVLocale>{RVLocale("nl", "NL"), RVLocale("en", "US")}));
  EXPECT_EQ(RVLocaleInfo{"zh_Hant_TW"}.toLocale(), RVLocale("zh", "TW"));
}

// Qt's own dialogs and buttons speak the chosen language: its translations
// are loaded for the locale and swapped at once on a switch.
TEST_F(RVLocaleModelTest, QtsOwnTextsFollowTheChosenLanguage) {
  const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
  const auto fileName = [] { return QCoreApplication::translate("QFileDialog", "File &name:"); };
  RVLocaleModel model;
  model.setLocale("nl_NL");
  EXPECT_EQ(Intl::qtTranslationsLanguage(), "nl");
  EXPECT_EQ(cancel(), "Annuleren");
  // Anything but the English source text passes, so the exact Dutch wording is not pinned here.
  EXPECT_NE(fileName(), "File &name:");
  model.setLocale("en_US");
  EXPECT_EQ(Intl::qtTranslationsLanguage(), "");
  // The source texts are English, so they show unchanged once the Dutch translations are out of
  // use.
  EXPECT_EQ(cancel(), "Cancel");
  model.setLocale("nl_NL");
  EXPECT_EQ(cancel(), "Annuleren");
}

TEST_F(RVLocaleModelTest, InitLocalePrefersTheStoredChoiceThenTheSupportedSystemLocale) {
  struct Case {
    std::optional<std::string> system;  // nothing: detection fails
    std::optional<std::string> cookie;  // nothing: none stored
    bool withApplication;
    bool failingStore;
    const char* expected;
  };
  // en_GB and nl_BE are short enough to reach setLocale() unchanged and, being unsupported, become
  // Dutch. A stored fr_FR ends the same way although the system says en_US. In the last two rows a
  // cookie exists but no application is handed in: de_DE gives Dutch despite the stored en_US.
  const Case cases[] = {
      {"en_US", std::nullopt, true, false, "en_US"},
      {"en_GB", std::nullopt, true, false, "nl_NL"},
      {"nl_BE", std::nullopt, true, false, "nl_NL"},
      {"nl_NL", "en_US", true, false, "en_US"},
      {"en_US", "fr_FR", true, false, "nl_NL"},
      {"en_US", "nl_NL", true, false, "nl_NL"},
      {std::nullopt, std::nullopt, true, false, "en_US"},  // keeps the initial system locale
      {"en_US", "nl_NL", true, true, "en_US"},             // unreadable store: the system decides
      {"de_DE", "en_US", false, false, "nl_NL"},
      {"en_US", "nl_NL", false, false, "en_US"},
  };
  for (const Case& c : cases) {
    // Without this, the default left by the previous row would carry over into the next.
    Intl::reset();
    detect(c.system);
    auto application = std::make_shared<FakeApplication>();
    if (c.cookie) application->cookies[RVLocaleModel::kCookieKey] = *c.cookie;
    application->failGet = c.failingStore;
    LogCapture log;
    RVLocaleModel model;
    settle(model.initLocale(c.withApplication ? application : nullptr));
    const std::string label = c.system.value_or("(none)") + " / " + c.cookie.value_or("(none)");
    EXPECT_EQ(model.locale(), c.expected) << label;
    EXPECT_EQ(Intl::defaultLocale(), c.expected) << label;
    // With no application handed in and no frame to find one through, the store is not read at
    // all.
    EXPECT_EQ(application->reads, c.withApplication ? 1 : 0) << label;
    const auto severe = log.messages(pkg_core::Level::SEVERE);
    // Only the failing store logs a severe record. A missing cookie arrives as an empty value
    // without an error and stays silent.
    EXPECT_EQ(severe,
              c.failingStore ? std::vector<std::string>{"NO COOKIE"} : std::vector<std::string>{})
        << label;
    const auto info = log.messages(pkg_core::Level::INFO);
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.front(), "initlocale");
    // The last info record is written by settle() after the fallback to Dutch, so it names the
    // final locale and not the detected one.
    EXPECT_EQ(info.back(), std::string("Locale:  ") + c.expected) << label;
  }
}

TEST_F(RVLocaleModelTest, InitLocaleEndsWithOneNotificationAfterTheSettledLocaleIsLogged) {
  detect("nl_NL");
  auto application = std::make_shared<FakeApplication>();
  application->cookies[RVLocaleModel::kCookieKey] = "nl_NL";
  // The locale was already Dutch: only the closing notification remains.
  Intl::setDefaultLocale("nl_NL");
  std::vector<std::string> events;
  // The log and the listener write to one list, so their order can be compared.
  pkg_core::setThreadRecordSink(
      [&](const pkg_core::LogRecord& r) { events.push_back("log " + r.message); });
  RVLocaleModel model;
  model.addListener([&] { events.push_back("notified"); });
  settle(model.initLocale(application));
  // The sink refers to the local list, so it is removed before that list goes out of scope.
  pkg_core::resetThreadRecordSink();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "log Locale:  nl_NL");
  EXPECT_EQ(events.back(), "notified");
  // settle() has also run the queued events, so an extra notification from setLocale() would be
  // counted here.
  EXPECT_EQ(std::count(events.begin(), events.end(), "notified"), 1);
}

TEST_F(RVLocaleModelTest, StoredChoiceWinsWhetherOrNotTheFrameExistsYet) {
  detect("nl_NL");
  auto application = std::make_shared<FakeApplication>();
  application->cookies[RVLocaleModel::kCookieKey] = "en_US";
  {
    // Start-up: the frame is not built yet, the runner hands the application in.
    ASSERT_EQ(pkg_core_ui::navigatorKey().currentContext(), nullptr);
    RVLocaleModel model;
    settle(model.initLocale(application));
    EXPECT_EQ(model.locale(), "en_US");
  }
  {
    // Later: found through the frame the navigator key is attached to.
    Intl::reset();
    QWidget window;
    // Provides the application above a child widget. With the navigator key attached to that
    // child, initLocale() finds it without an argument.
    auto* scope = new pkg_state_management::RVMultiProvider(
        {pkg_state_management::RVProvider<pkg_core_ui::IApplication>{
            .create = [application](QWidget*) { return application; }}},
        [](QWidget* parent) { return new QWidget(parent); }, &window);
    pkg_core_ui::navigatorKey().attach(scope->child());
    RVLocaleModel model;
    settle(model.initLocale());
    // Detached so that later tests start without a frame again, as the start-up block above
    // requires.
    pkg_core_ui::navigatorKey().attach(nullptr);
    EXPECT_EQ(model.locale(), "en_US");
    // One read from the start-up block and one from this block, which share the same application
    // object.
    EXPECT_EQ(application->reads, 2);
  }
}

TEST_F(RVLocaleModelTest, DisposedModelIsNotNotifiedByALateAnswer) {
  detect("en_US");
  auto application = std::make_shared<FakeApplication>();
  QFuture<void> future;
  {
    RVLocaleModel model;
    // The block ends before the event loop turns, so the model is destroyed while the cookie
    // answer is still pending.
    future = model.initLocale(application);
  }
  // The answer arrives after the model is gone; nothing touches it.
  ASSERT_TRUE(platform_engine::testing::waitUntil([&] { return future.isFinished(); }));
  // The future has finished, yet neither settle() nor the Dutch fallback in done has run, so Intl
  // still has no default.
  EXPECT_FALSE(Intl::defaultLocale().has_value());
}

TEST_F(RVLocaleModelTest, TextSetsForEnglishAndDutchOnly) {
  // The country plays no part: en_GB and nl_BE get the sets of their languages.
  EXPECT_NE(dynamic_cast<const PkgLocaleTextEn*>(lookupPkgLocaleText(RVLocale("en", "GB")).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<const PkgLocaleTextNl*>(lookupPkgLocaleText(RVLocale("nl", "BE")).get()),
            nullptr);
  try {
    lookupPkgLocaleText(RVLocale("de", "DE"));
    FAIL() << "no exception";
  } catch (const pkg_core_ui::RVUnsupportedLocaleError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with(
        "PkgLocaleText.delegate failed to load unsupported locale \"de_DE\"."))
        << e.what();
  }
  const auto delegate = PkgLocaleText::delegate();
  EXPECT_TRUE(delegate->isSupported(RVLocale("en", "US")));
  EXPECT_TRUE(delegate->isSupported(RVLocale("nl")));
  EXPECT_FALSE(delegate->isSupported(RVLocale("de", "DE")));
  EXPECT_FALSE(delegate->shouldReload(*delegate));
}

}  // namespace
}  // namespace pkg_locale
