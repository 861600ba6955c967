/*
 * Checks which translation a locale gets, how a widget finds its texts, which colours a theme
 * derives from its options, and which of two themes is chosen. Tables hold the inputs with their
 * expected values, and one loop runs each row through the same expectations. The locale test also
 * captures debug output through a hook that outlives the test body, so it clears the hook at the
 * end.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <string>
#include <vector>

#include "pkg_core/debug_print.h"
#include "tp_feedback/feedback_localizations.h"
#include "tp_feedback/feedback_theme_data.h"

namespace tp_feedback {
namespace {

using pkg_core_ui::RVLocale;

TEST(FeedbackTexts, NineteenLanguagesEnglishFirst) {
  const auto& rows = GlobalFeedbackLocalizationsDelegate::textsByLanguage();
  // ASSERT stops the test here on a wrong size, because front() and back() are undefined on an
  // empty container.
  ASSERT_EQ(rows.size(), 19u);
  EXPECT_STREQ(rows.front().language, "en");
  EXPECT_STREQ(rows.back().language, "he");
  EXPECT_EQ(GlobalFeedbackLocalizationsDelegate().toString(),
            "DefaultFeedbackLocalizations.delegate(en_EN)");
}

TEST(FeedbackTexts, ChosenByLanguageWithFallbacks) {
  std::vector<std::string> printed;
  // Each line is copied into a string, since the view need not stay valid after the call.
  pkg_core::setDebugPrintHook([&](std::string_view line) { printed.emplace_back(line); });
  struct Case {
    QString locale, description, navigate, submit;
    bool fallback;
  };
  // The iw code must reach the row listed as "he", and zh_Hant_TW gets simplified text despite its
  // script and country.
  const Case cases[] = {
      {"nl_NL", "Wat is er mis?", "Navigeren", "Verzenden", false},
      {"it_IT", "What's wrong?", "Navigate", "Submit", true},
      {"pt_BR", "Qual o problema?", "Navegar", "Enviar", false},
      {"iw_IL", QString::fromUtf8(reinterpret_cast<const char*>(u8"מה הבעיה?")),
       QString::fromUtf8(reinterpret_cast<const char*>(u8"ניווט")),
       QString::fromUtf8(reinterpret_cast<const char*>(u8"שליחה")), false},
      {"zh_Hant_TW",
       QString::fromUtf8(reinterpret_cast<const char*>(u8"敬请留下您宝贵的意见和建议：")),
       QString::fromUtf8(reinterpret_cast<const char*>(u8"导航")),
       QString::fromUtf8(reinterpret_cast<const char*>(u8"提交")), false},
  };
  GlobalFeedbackLocalizationsDelegate delegate;
  for (const Case& c : cases) {
    // Cleared per row, so the count below covers this locale alone.
    printed.clear();
    const RVLocale locale = RVLocale::parse(c.locale);
    // True for it_IT too: an unlisted language is accepted and load() answers in English, so this
    // result cannot reveal a fallback.
    EXPECT_TRUE(delegate.isSupported(locale)) << c.locale.toStdString();
    auto texts = delegate.load(locale);
    EXPECT_EQ(texts->feedbackDescriptionText(), c.description) << c.locale.toStdString();
    EXPECT_EQ(texts->navigate(), c.navigate);
    EXPECT_EQ(texts->submitButtonText(), c.submit);
    if (c.fallback) {
      ASSERT_EQ(printed.size(), 1u);
      EXPECT_EQ(printed[0], "The locale " + c.locale.toStdString() +
                                " is not supported, falling back to english translations");
    } else {
      EXPECT_TRUE(printed.empty()) << c.locale.toStdString();
    }
  }
  // The lambda refers to the local vector, so it must not stay installed after the test returns.
  pkg_core::setDebugPrintHook({});
}

TEST(FeedbackTexts, ScopeServesTextsToChildren) {
  QWidget host;
  auto* child = new QWidget(&host);
  pkg_core_ui::RVLocalizations::install(&host, RVLocale("nl", "NL"),
                                        {std::make_shared<GlobalFeedbackLocalizationsDelegate>()});
  // The scope sits on the host, so the lookup from the child has to go up through its parent.
  EXPECT_EQ(FeedbackLocalizations::of(child).draw(), "Tekenen");
  QWidget outside;
  // A widget without a scope gets an exception, not English texts.
  EXPECT_THROW(FeedbackLocalizations::of(&outside), std::logic_error);
}

TEST(FeedbackTheme, Defaults) {
  struct Case {
    const char* name;
    FeedbackThemeData data;
    std::uint32_t background, sheet, handle, surface, descriptionColor;
    RVBrightness brightness;
  };
  FeedbackThemeOptions darkSheet;
  // The sheet colour alone turns brightness dark and the handle from 0x61FFFFFF to 0x42000000,
  // while the background stays 0xFF9E9E9E. The dark preset has the same sheet but a 0x61FFFFFF
  // handle.
  darkSheet.feedbackSheetColor = RVColor(0xFF303030);
  const Case cases[] = {
      {"none", FeedbackThemeData(), 0xFF9E9E9E, 0xFFFAFAFA, 0x61FFFFFF, 0xFF9E9E9E, 0xFF000000,
       RVBrightness::light},
      {"dark sheet", FeedbackThemeData(darkSheet), 0xFF9E9E9E, 0xFF303030, 0x42000000, 0xFF9E9E9E,
       0xFF000000, RVBrightness::dark},
      {"dark preset", FeedbackThemeData::dark(), 0xFF616161, 0xFF303030, 0x61FFFFFF, 0xFF616161,
       0xFFFFFFFF, RVBrightness::dark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.data.background.value(), c.background);
    EXPECT_EQ(c.data.feedbackSheetColor.value(), c.sheet);
    EXPECT_EQ(c.data.dragHandleColor.value(), c.handle);
    EXPECT_EQ(c.data.colorScheme.surface.value(), c.surface);
    EXPECT_EQ(c.data.bottomSheetDescriptionStyle.color.value(), c.descriptionColor);
    EXPECT_EQ(c.data.brightness, c.brightness);
    EXPECT_EQ(c.data.colorScheme.brightness, c.brightness);
    EXPECT_EQ(c.data.colorScheme.primary.value(),
              c.brightness == RVBrightness::dark ? 0xFFBB86FCu : 0xFF6200EEu);
    // The remark text stays black in the dark rows too, unlike the description, which is white in
    // the preset.
    EXPECT_EQ(c.data.remarkFieldStyle.color.value(), 0xFF000000u);
  }
  pkg_themes::RVColorScheme given;
  given.primary = RVColor(0xFF123456);
  FeedbackThemeOptions withScheme;
  withScheme.colorScheme = given;
  FeedbackThemeData fromScheme(withScheme);
  EXPECT_EQ(fromScheme.brightness, RVBrightness::light);
  // A given scheme is kept whole: its primary 0xFF123456 is not replaced by the light default
  // 0xFF6200EE.
  EXPECT_EQ(fromScheme.colorScheme, given);
  EXPECT_EQ(FeedbackThemeData::penColors[0].value(), 0xFFF44336u);
}

// The shared pointers are compared by address, so the choice must return the very object passed
// in.
TEST(FeedbackTheme, ChoiceBetweenLightAndDark) {
  using pkg_dark_mode::ThemeMode;
  auto light = std::make_shared<const FeedbackThemeData>();
  auto dark = std::make_shared<const FeedbackThemeData>(FeedbackThemeData::dark());
  // With no dark theme, a dark platform still gets the light one.
  EXPECT_EQ(chooseFeedbackTheme(ThemeMode::system, RVBrightness::dark, light, nullptr), light);
  EXPECT_EQ(chooseFeedbackTheme(ThemeMode::system, RVBrightness::dark, light, dark), dark);
  // An explicit mode overrides the platform brightness, here and in the reverse case below.
  EXPECT_EQ(chooseFeedbackTheme(ThemeMode::dark, RVBrightness::light, light, dark), dark);
  EXPECT_EQ(chooseFeedbackTheme(ThemeMode::light, RVBrightness::dark, light, dark), light);
}

}  // namespace
}  // namespace tp_feedback
