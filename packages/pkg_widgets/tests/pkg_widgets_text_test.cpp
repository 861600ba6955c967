/*
 * Checks that the kit's texts come out in the language installed on an ancestor of the asking
 * widget, and that a language without texts is refused. The first test reads the texts through a
 * child of the widget that holds the scope; the second asks the delegate, the direct lookup and
 * the scope in turn about German.
 */
#include "pkg_widgets/pkg_widgets_text.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace pkg_widgets {
namespace {

using pkg_core_ui::RVLocale;
using pkg_core_ui::RVLocalizations;

TEST(PkgWidgetsTextTest, TextsFollowTheLanguageOfTheScope) {
  // The country makes no difference: nl_BE gives the same words as nl_NL, and en_GB the same as
  // en_US.
  struct Case {
    RVLocale locale;
    const char* about;
    const char* fetch;
  } cases[] = {
      {RVLocale("nl", "NL"), "Over KORVO vantor", "Kan versie-informatie niet ophalen"},
      {RVLocale("en", "US"), "About KORVO vantor", "Could not fetch version info"},
      {RVLocale("en", "GB"), "About KORVO vantor", "Could not fetch version info"},
      {RVLocale("nl", "BE"), "Over KORVO vantor", "Kan versie-informatie niet ophalen"},
  };
  for (const Case& c : cases) {
    QWidget root;
    auto* label = new QLabel(&root);
    RVLocalizations::install(&root, c.locale, {PkgWidgetsText::delegate()});
    const PkgWidgetsText& texts = PkgWidgetsText::of(label);
    EXPECT_EQ(texts.about("KORVO vantor"), c.about) << c.locale.toString().toStdString();
    EXPECT_EQ(texts.couldNotFetchVersionInfo(), c.fetch) << c.locale.toString().toStdString();
  }
}

TEST(PkgWidgetsTextTest, GermanIsUnsupported) {
  const auto delegate = PkgWidgetsText::delegate();
  EXPECT_FALSE(delegate->isSupported(RVLocale("de", "DE")));
  EXPECT_TRUE(delegate->isSupported(RVLocale("nl", "NL")));
  EXPECT_FALSE(delegate->shouldReload(*delegate));
  try {
    lookupPkgWidgetsText(RVLocale("de", "DE"));
    FAIL() << "German has no texts";
  } catch (const pkg_core_ui::RVUnsupportedLocaleError& e) {
    // rfind() from position 0 can match only at the very start, so the message must begin with
    // this text while its ending is left open.
    EXPECT_EQ(std::string(e.what()).rfind(
                  "PkgWidgetsText.delegate failed to load unsupported locale \"de_DE\". ", 0),
              0u);
  }
  // Installed for German, the scope holds no kit texts and of() fails.
  QWidget root;
  RVLocalizations::install(&root, RVLocale("de", "DE"), {delegate});
  EXPECT_THROW(PkgWidgetsText::of(&root), std::logic_error);
}

}  // namespace
}  // namespace pkg_widgets
