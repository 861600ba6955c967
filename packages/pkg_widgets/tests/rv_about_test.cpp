/*
 * Tests the about logo, its dialog, the licence page and the build version line on real widgets.
 * Apart from the year parsing, each test builds a Footer and then clicks, types or calls onTap()
 * and showLicenses() to reach the window it checks, comparing texts, colours or grabbed pixels.
 * The licence registry is shared by the whole process, so tests that check its entries reset it
 * first, and those that add entries reset it again when done.
 */
#include "pkg_widgets/rv_about.h"
#include "pkg_widgets/rv_monospace_font.h"
#include "pkg_widgets/rv_tooltip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

#include "pkg_core_ui/rv_localizations.h"
#include "pkg_icons/rv_icon.h"
#include "pkg_state_management/rv_multi_provider.h"
#include "pkg_themes/rv_theme_model.h"
#include "pkg_themes/rv_theme_scope.h"
#include "pkg_themes/rv_theme_style.h"
#include "pkg_widgets/blink_text.h"
#include "pkg_widgets/pkg_widgets_text.h"
#include "pkg_widgets/rv_build_version_text.h"
#include "pkg_widgets/rv_license_registry.h"
#include "platform_engine/channels.h"
#include "platform_engine/testing.h"

namespace pkg_widgets {
namespace {

using pkg_core::RVBuildVersion;
using pkg_core_ui::RVLocale;
using pkg_core_ui::RVLocalizations;
using pkg_state_management::RVMultiProvider;
using pkg_state_management::RVProvider;

// A window whose content sits below an optional RVBuildVersion and the kit's texts.
struct Footer {
  // Nests the two scopes: the version, if there is one, is provided on the outside, and the texts
  // are installed on the page inside it. The logo and the version line are children of that page,
  // so a lookup going up from either of them passes both.
  explicit Footer(std::optional<RVBuildVersion> version, RVLocale locale = RVLocale("en", "US")) {
    std::vector<pkg_state_management::RVProviderEntry> providers;
    if (version) providers.push_back(RVProvider<RVBuildVersion>::make(*version));
    auto* layout = new QVBoxLayout(&window);
    // The builder fills in localizations, about and line, which the tests use as soon as the
    // Footer exists, so it has to run within this constructor.
    scope = new RVMultiProvider(
        std::move(providers),
        [&](QWidget* parent) {
          auto* page = new QWidget(parent);
          localizations = RVLocalizations::install(page, locale, {PkgWidgetsText::delegate()});
          auto* row = new QVBoxLayout(page);
          about = new RVAbout("KORVO vantor", page);
          line = new RVBuildVersionText(page);
          row->addWidget(about);
          row->addWidget(line);
          return page;
        },
        &window);
    layout->addWidget(scope);
  }
  // Held by value, while the scope, the logo and the version line end up below it through parents
  // and layouts. They go when the window goes, so the raw pointers own nothing and must not be
  // deleted.
  QWidget window;
  RVMultiProvider* scope = nullptr;
  RVLocalizations* localizations = nullptr;
  RVAbout* about = nullptr;
  RVBuildVersionText* line = nullptr;
};

// The year is expected to be the number after the blank: "Build 2026-11-01 - 12:41:56" gives 2026,
// and "Build 2031" gives 2031 without any dash. A text with nothing after the word gives nullopt,
// not an empty string.
TEST(RVAboutTest, YearOfABuildText) {
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"Build 2026-11-01 - 12:41:56", "2026"},
      {"Build 1970-01-01 - 00:00:00", "1970"},
      {"Build 2031", "2031"},
      {"Build", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [build, year] : cases) EXPECT_EQ(buildYear(build), year) << build;
}

TEST(RVAboutTest, DefaultsWhenNoBuildVersionIsProvided) {
  Footer footer(std::nullopt);
  EXPECT_EQ(footer.line->text(),
            "Build 1970-01-01 - 00:00:00 \u2022 Revision 0 \u2022 Version 0.0.0");
  EXPECT_FALSE(footer.line->notice()->showsSomething());
  // The cast is unchecked: it relies on onTap() handing back the RVAboutDialog it has opened.
  auto* dialog = static_cast<RVAboutDialog*>(footer.about->onTap());
  EXPECT_EQ(dialog->versionLine(), "Build 1970-01-01 - 00:00:00, Revision 0");
  // The year comes from the build text, here the default one, so it is 1970 and not the current
  // year.
  EXPECT_EQ(dialog->legalLine(), "\u00A9 1970 Tallis Merrow");
  EXPECT_EQ(dialog->findChild<QLabel*>("aboutTitle")->text(), "KORVO vantor");
  dialog->close();
}

TEST(RVAboutTest, ProvidedBuildTextsAndABuildTextWithoutBlank) {
  {
    // The inner block ends this window, and the dialog below it, before the second Footer is
    // built. The version line joins three texts with bullets; the dialog joins only the build and
    // the revision, with a comma. The first value given here appears in none of the expected
    // texts.
    Footer footer(RVBuildVersion{"ardentis", "Build 2026-11-01 - 12:41:56", "Revision 50988",
                                 "Version 0.0.13"});
    EXPECT_EQ(footer.line->text(),
              "Build 2026-11-01 - 12:41:56 \u2022 Revision 50988 \u2022 Version 0.0.13");
    auto* dialog = static_cast<RVAboutDialog*>(footer.about->onTap());
    EXPECT_EQ(dialog->versionLine(), "Build 2026-11-01 - 12:41:56, Revision 50988");
    EXPECT_EQ(dialog->legalLine(), "\u00A9 2026 Tallis Merrow");
  }
  // "nightly" has no blank and so no year: the legal line must go from the sign straight to the
  // name, with a single blank between them.
  Footer footer(RVBuildVersion{"ardentis", "nightly", "Revision 1", "Version 1"});
  auto* dialog = static_cast<RVAboutDialog*>(footer.about->onTap());
  EXPECT_EQ(dialog->legalLine(), "\u00A9 Tallis Merrow");
}

TEST(RVAboutTest, TooltipFollowsTheLanguage) {
  Footer footer(std::nullopt, RVLocale("nl", "NL"));
  EXPECT_EQ(footer.about->tooltipText(), "Over KORVO vantor");
  // Nothing is rebuilt by the test: the same logo has to give the new wording once the scope's
  // locale changes.
  footer.localizations->setLocale(RVLocale("en", "US"));
  EXPECT_EQ(footer.about->tooltipText(), "About KORVO vantor");
  EXPECT_EQ(footer.about->sizeHint().width(), RVAbout::kLogoWidth);
}

TEST(RVAboutTest, ClickingTheLogoOpensTheDialog) {
  Footer footer(std::nullopt);
  auto* logo = footer.about->findChild<QWidget*>("aboutLogo");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(footer.about->findChild<RVTooltip*>()->child(), logo);
  QTest::mouseClick(logo, Qt::LeftButton);
  // The dialog is looked up below the window that holds the logo, so this also relies on the
  // dialog being given a parent there, although it is a window of its own.
  EXPECT_NE(footer.about->window()->findChild<RVAboutDialog*>(), nullptr);
}

// Tabbing onto the logo rings it, and Enter opens the dialog as a click does.
TEST(RVAboutTest, TheLogoShowsTheKeyboardFocusAndEnterOpensTheDialog) {
  Footer footer(std::nullopt);
  footer.window.show();
  QApplication::setActiveWindow(&footer.window);  // focus goes only to the active window
  auto* logo = footer.about->findChild<QWidget*>("aboutLogo");
  // Showing the window may already have given the logo the focus; without this the resting image
  // could contain the ring, and the two images would be equal.
  footer.about->clearFocus();
  const QImage resting = logo->grab().toImage();
  // The Tab reason makes this count as focus from the keyboard, the case the ring is for.
  footer.about->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(footer.about->hasFocus());
  const QImage focused = logo->grab().toImage();
  EXPECT_NE(focused, resting);
  // The ring lies on the logo's round face: its middle is left as it was.
  const QPoint middle(resting.width() / 2, resting.height() / 2);
  EXPECT_EQ(focused.pixelColor(middle), resting.pixelColor(middle));
  // The key goes to the RVAbout, which holds the focus, and not to the inner logo widget that
  // takes the mouse click in the test above.
  QTest::keyClick(footer.about, Qt::Key_Return);
  EXPECT_NE(footer.about->window()->findChild<RVAboutDialog*>(), nullptr);
}

// WCAG 2 contrast of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
  // Relative luminance: each channel is made linear, by a plain division near black and by a power
  // curve above that, and then weighted, with green counting most. The weights add up to 1, so
  // black gives 0 and white gives 1.
  auto luminance = [](const QColor& c) {
    auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter, and the added
  // 0.05 keeps black from causing a division by zero. Black and white give (1 + 0.05) / (0 + 0.05)
  // = 21; equal colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Measured from pixels: the ring stands out (3:1) from the logo's face, the
// colour most of what it covers has, in both themes.
TEST(RVAboutTest, TheLogosFocusRingStandsOutFromItsFace) {
  const pkg_themes::RVThemeModel themes;
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    Footer footer(std::nullopt);
    // The theme goes in before the window is shown and grabbed, so both images are painted with
    // it.
    pkg_themes::RVThemeScope::install(&footer.window, dark ? themes.dark() : themes.light());
    pkg_themes::applyTheme(&footer.window, dark ? themes.dark() : themes.light());
    footer.window.show();
    QApplication::setActiveWindow(&footer.window);
    auto* logo = footer.about->findChild<QWidget*>("aboutLogo");
    ASSERT_NE(logo, nullptr);
    footer.about->clearFocus();
    const QImage resting = logo->grab().toImage();
    footer.about->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(footer.about->hasFocus());
    const QImage focused = logo->grab().toImage();
    // Counts, by resting colour, the pixels that change when the focus arrives. The commonest one
    // is taken as the face: if 300 changed pixels had been one colour and 40 a few others, the
    // colour with 300 wins. This way the test needs no knowledge of the logo's colours.
    std::map<QRgb, int> covered;
    for (int y = 0; y < resting.height(); ++y) {
      for (int x = 0; x < resting.width(); ++x) {
        if (resting.pixel(x, y) != focused.pixel(x, y)) ++covered[resting.pixel(x, y)];
      }
    }
    // If the focus changed no pixel, max_element() would return end(), which must not be read.
    ASSERT_FALSE(covered.empty());
    const QRgb face = std::max_element(covered.begin(), covered.end(), [](auto& a, auto& b) {
                        return a.second < b.second;
                      })->first;
    // Starts at 1, the lowest contrast there is. The best pixel counts, not the average, because
    // pixels where the ring is blended with the face score lower than its solid part.
    double best = 1;
    for (int y = 0; y < resting.height(); ++y) {
      for (int x = 0; x < resting.width(); ++x) {
        // Only pixels that were plain face and are not any more belong to the comparison; changed
        // pixels that had another colour at rest would be measured against the wrong background.
        if (resting.pixel(x, y) != face || focused.pixel(x, y) == face) continue;
        best = std::max(best, contrast(focused.pixelColor(x, y), QColor(face)));
      }
    }
    EXPECT_GE(best, 3.0) << "on " << QColor(face).name().toStdString();
  }
}

TEST(RVAboutTest, LicencePageListsRegisteredNoticesThenTheBundledOnes) {
  // Entries left behind by an earlier test would otherwise come before the one added here and
  // shift packages[0].
  RVLicenseRegistry::reset();
  RVLicenseRegistry::addLicense(
      {{"KORVO vantor"}, "\u00A9 2026 Tallis Merrow. All rights reserved."});
  Footer footer(std::nullopt);
  auto* dialog = static_cast<RVAboutDialog*>(footer.about->onTap());
  auto* page = static_cast<RVLicensePage*>(dialog->showLicenses());
  const QStringList packages = page->packages();
  // Asserted rather than expected, because packages[0] is read next.
  ASSERT_GE(packages.size(), 4);
  EXPECT_EQ(packages[0], "KORVO vantor");
  EXPECT_TRUE(packages.contains("Material Icons"));
  EXPECT_TRUE(packages.contains("Font Awesome"));
  EXPECT_TRUE(packages.contains("Logo and block-stacking animation"));
  // The published sets the icons and flags come from, with their own licences.
  EXPECT_TRUE(page->noticesOf("Lucide").contains("ISC License"));
  // Two different notices stand under this one name, so both are looked for in the same text.
  EXPECT_TRUE(page->noticesOf("Country flags").contains("public domain"));
  EXPECT_TRUE(page->noticesOf("Country flags").contains("MIT License"));
  // Compared whole: a registered entry comes back word for word, with no heading or other notice
  // joined to it.
  EXPECT_EQ(page->noticesOf("KORVO vantor"), "\u00A9 2026 Tallis Merrow. All rights reserved.");
  auto* text = page->findChild<QPlainTextEdit*>("licenseText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->font().family(), RVMonospaceFont::family());
  EXPECT_TRUE(page->noticesOf("Material Icons").contains("Apache License, Version 2.0"));
  RVLicenseRegistry::reset();
}

// The page's own lines follow the window's language, also while it is open;
// the published licence texts stay as published.
TEST(RVAboutTest, LicencePageWordsItsOwnLinesInTheWindowsLanguage) {
  RVLicenseRegistry::reset();
  // Registered as a function of the locale instead of a fixed text, so the words are worked out
  // for the language asked for. Only "nl" gets Dutch; any other code, such as "de" at the end of
  // this test, gets the English line.
  RVLicenseRegistry::addLicense(RVLicenseWording([](const RVLocale& locale) {
    return RVLicenseEntry{
        {"KORVO vantor"},
        locale.languageCode() == "nl" ? "Alle rechten voorbehouden." : "All rights reserved."};
  }));
  Footer footer(std::nullopt, RVLocale("nl", "NL"));
  auto* dialog = static_cast<RVAboutDialog*>(footer.about->onTap());
  auto* page = static_cast<RVLicensePage*>(dialog->showLicenses());
  struct Case {
    const char* language;
    QStringList names;
    const char* ownLine;
    // Just the opening of the notice, up to and including the package's name; what comes after it
    // is left open.
    const char* lucideLead;
  };
  const Case cases[] = {
      {"nl",
       {"Logo en blokkenstapelanimatie", "Landvlaggen"},
       "Alle rechten voorbehouden.",
       "Lucide-pictogrammen (npm-pakket lucide-static "},
      {"en",
       {"Logo and block-stacking animation", "Country flags"},
       "All rights reserved.",
       "Lucide icons (npm package lucide-static "},
  };
  page->resize(900, 560);
  page->show();
  // The page was opened in Dutch, so the first round checks it as it was built and the second
  // checks the switch to English while it stays open.
  for (const Case& c : cases) {
    footer.localizations->setLocale(RVLocale(c.language));
    // ARDENTIS_TEST_SHOT_DIR keeps the page for a person to look at.
    if (const QByteArray dir = qgetenv("ARDENTIS_TEST_SHOT_DIR"); !dir.isEmpty()) {
      page->grab().save(QStringLiteral("%1/licences-%2.png")
                            .arg(QString::fromLocal8Bit(dir), QLatin1String(c.language)));
    }
    for (const QString& name : c.names)
      EXPECT_TRUE(page->packages().contains(name)) << name.toStdString();
    EXPECT_EQ(page->noticesOf("KORVO vantor"), c.ownLine);
    EXPECT_TRUE(page->noticesOf("Lucide").startsWith(c.lucideLead)) << c.language;
    EXPECT_TRUE(page->noticesOf("Lucide").contains("ISC License")) << c.language;
    // The text shown is the chosen package's, in the new language.
    auto* list = page->findChild<QListWidget*>("licensePackages");
    ASSERT_NE(list, nullptr);
    // The list has to be refilled and not added to: after the switch it has one row for each
    // package, with no rows left from the other language.
    ASSERT_EQ(list->count(), page->packages().size());
    // The selection survives the switch. Row 0 is the registered entry, so the text box must show
    // that entry's line in the new wording.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(page->findChild<QPlainTextEdit*>("licenseText")->toPlainText(), c.ownLine);
  }
  // A language the kit has no texts in: the registered wording decides its
  // own words, the kit's lines are English.
  const std::vector<RVLicenseEntry> german = RVLicenseRegistry::licenses(RVLocale("de"));
  // Entry 0 is the registered one and entry 1 the first of the bundled ones, so this fixes their
  // order as well.
  EXPECT_EQ(german[0].text, "All rights reserved.");
  EXPECT_EQ(german[1].packages, QStringList{"Logo and block-stacking animation"});
  RVLicenseRegistry::reset();
  dialog->close();
}

// At the page's own size every name in the list shows whole, in both
// languages (the Dutch names are the longer ones).
TEST(RVAboutTest, EveryNameInTheLicenceListShowsWhole) {
  RVLicenseRegistry::reset();
  Footer footer(std::nullopt, RVLocale("nl", "NL"));
  auto* dialog = static_cast<RVAboutDialog*>(footer.about->onTap());
  auto* page = static_cast<RVLicensePage*>(dialog->showLicenses());
  // The widths measured below are settled only once the page has been shown and laid out.
  page->show();
  auto* list = page->findChild<QListWidget*>("licensePackages");
  ASSERT_NE(list, nullptr);
  for (const char* language : {"nl", "en"}) {
    SCOPED_TRACE(language);
    footer.localizations->setLocale(RVLocale(language));
    // Lets waiting layout and resize events run, so that the widths read below belong to the names
    // in the new language.
    QApplication::processEvents();
    // With an empty list the loop below would pass without checking anything.
    ASSERT_GT(list->count(), 0);
    for (int row = 0; row < list->count(); ++row) {
      const QString name = list->item(row)->text();
      // The viewport is what a frame and a scroll bar leave free. The name must fit in it with the
      // list's spacing on both sides and 6 pixels more: a name 150 pixels wide with a spacing of 2
      // would need 150 + 4 + 6 = 160.
      EXPECT_GE(list->viewport()->width(),
                list->fontMetrics().horizontalAdvance(name) + 2 * list->spacing() + 6)
          << name.toStdString();
    }
  }
  dialog->close();
}

// Each library the program ships with is listed with its Debian package's
// copyright file as the build found it, followed by the full licence texts
// of Debian's common-licenses folder that the file refers to.
TEST(RVAboutTest, LicencePageListsTheShippedLibrariesWithTheirDebianNotices) {
  // The order counts, as the entries are compared by position. Qt stands here twice because two
  // packages share the name; the page gathers their notices under a single entry.
  const std::pair<const char*, const char*> expected[] = {
      {"Qt", "libqt6core6"},
      {"Qt", "libqt6svg6"},
      {"PDFium (in QtPdf)", "libqt6pdf6"},
      {"zlib", "zlib1g"},
      {"libpng", "libpng16-16"},
      {"OpenSSL", "libssl3"},
      {"libcurl", "libcurl4"},
      {"nlohmann-json", "nlohmann-json3-dev"},
      {"libuuid", "libuuid1"},
  };
  const auto& shipped = RVLicenseRegistry::shippedLibraries();
  // Asserted, because the loop uses the positions of one list to index the other.
  ASSERT_EQ(shipped.size(), std::size(expected));
  for (std::size_t i = 0; i < shipped.size(); ++i) {
    EXPECT_EQ(shipped[i].name, expected[i].first);
    EXPECT_EQ(shipped[i].debianPackage, expected[i].second);
    QFile installed(QStringLiteral("/usr/share/doc/%1/copyright").arg(expected[i].second));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly)) << expected[i].second;
    const QString notice = QString::fromUtf8(installed.readAll());
    // The carried text has no blank space around it, so the file is trimmed before comparing;
    // everything between must match exactly.
    EXPECT_EQ(RVLicenseRegistry::debianCopyright(expected[i].second), notice.trimmed())
        << expected[i].second;
    // Every licence text the notice sends the reader to is carried whole.
    QStringList referred;
    // A name may contain dots but not end in one, which keeps the full stop of a sentence out: a
    // path ending in "GPL-3." gives GPL-3, while "LGPL-2.1" keeps its inner dot.
    static const QRegularExpression place(
        QStringLiteral("/usr/share/common-licenses/([A-Za-z0-9.+-]*[A-Za-z0-9+-])"));
    for (const auto& match : place.globalMatch(notice)) {
      // Each name is kept once, in the order it is first met, since the comparison below takes
      // order and repeats into account.
      if (!referred.contains(match.captured(1))) referred.append(match.captured(1));
    }
    EXPECT_EQ(shipped[i].commonLicenses, referred) << expected[i].second;
    for (const QString& name : referred) {
      QFile text(QStringLiteral("/usr/share/common-licenses/") + name);
      ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << name.toStdString();
      EXPECT_EQ(RVLicenseRegistry::commonLicense(name), QString::fromUtf8(text.readAll()).trimmed())
          << name.toStdString();
    }
  }
  // Clears what other tests may have registered; the shipped libraries must still be listed after
  // a reset.
  RVLicenseRegistry::reset();
  Footer footer(std::nullopt);
  auto* dialog = static_cast<RVAboutDialog*>(footer.about->onTap());
  auto* page = static_cast<RVLicensePage*>(dialog->showLicenses());
  for (const char* name : {"Qt", "PDFium (in QtPdf)", "zlib", "libpng", "OpenSSL", "libcurl",
                           "nlohmann-json", "libuuid"}) {
    EXPECT_TRUE(page->packages().contains(name)) << name;
  }
  const std::pair<const char*, const char*> notices[] = {
      {"zlib", "Jean-loup Gailly"},       {"libpng", "PNG Reference Library"},
      {"OpenSSL", "Apache License"},      {"libcurl", "Daniel Stenberg"},
      {"nlohmann-json", "Niels Lohmann"}, {"PDFium (in QtPdf)", "pdfium"},
      {"Qt", "The Qt Company"},           {"libuuid", "BSD-3-clause"},
  };
  // One telling phrase for each name is enough here, to see that the right notice ended up under
  // it; the full texts were compared with the files above.
  for (const auto& [name, words] : notices) {
    EXPECT_TRUE(page->noticesOf(name).contains(words)) << name;
  }
  EXPECT_TRUE(
      page->noticesOf("Qt").startsWith("Qt: the copyright file of the Debian package libqt6core6 "
                                       "(/usr/share/doc/libqt6core6/copyright):"));
  EXPECT_TRUE(page->noticesOf("Qt").contains("libqt6svg6"));
  // Qt's and QtPdf's notices leave the (L)GPL texts to Debian's folder: the
  // page carries them whole.
  const std::pair<const char*, const char*> fullTexts[] = {
      {"Qt", "LGPL-3"},
      {"Qt", "GPL-2"},
      {"Qt", "GPL-3"},
      {"PDFium (in QtPdf)", "LGPL-2.1"},
      {"PDFium (in QtPdf)", "GPL-2"},
  };
  for (const auto& [name, licence] : fullTexts) {
    const QString text = RVLicenseRegistry::commonLicense(licence);
    // An empty text would let the check below pass on its heading alone, so a real length is
    // demanded first.
    ASSERT_GT(text.size(), 5000) << licence;
    EXPECT_TRUE(page->noticesOf(name).contains("The full text of /usr/share/common-licenses/" +
                                               QString::fromLatin1(licence) +
                                               ", to which the notice above refers:\n\n" + text))
        << name << " " << licence;
  }
  // Both of Qt's packages refer to the GPL-3: it is carried once.
  EXPECT_EQ(page->noticesOf("Qt").count("The full text of /usr/share/common-licenses/GPL-3,"), 1);
  dialog->close();
}

// The dialog is a window of its own, yet it takes the theme and language of
// the window it opens from, also when they change while it is open.
TEST(RVAboutTest, TheDialogFollowsTheThemeAndLanguageAroundTheLogo) {
  Footer footer(std::nullopt, RVLocale("nl", "NL"));
  const pkg_themes::RVThemeModel themes;
  // The returned scope is kept so that its theme can be swapped while the dialog is open.
  auto* themeScope = pkg_themes::RVThemeScope::install(&footer.window, themes.dark());
  auto* dialog = static_cast<RVAboutDialog*>(footer.about->onTap());
  EXPECT_TRUE(dialog->isWindow());
  EXPECT_EQ(dialog->findChild<QPushButton*>("viewLicenses")->text(), "Licenties bekijken");
  EXPECT_EQ(dialog->findChild<QPushButton*>("closeAbout")->text(), "Sluiten");
  EXPECT_EQ(dialog->windowTitle(), "Over KORVO vantor");
  const QColor darkText =
      dialog->findChild<QLabel*>("aboutTitle")->palette().color(QPalette::WindowText);
  // The dark theme's dialogs are its grey primary.
  EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(0x4A, 0x4A, 0x4A));
  // Lightness runs from 0 to 255, so this asks for nearly white text on the dark dialog without
  // fixing its exact shade.
  EXPECT_GT(darkText.lightness(), 200);

  // The dialog is not opened again: the checks below read the same pointer, so they see whether
  // the open window took over both changes.
  footer.localizations->setLocale(RVLocale("en", "US"));
  themeScope->setData(themes.light());
  EXPECT_EQ(dialog->findChild<QPushButton*>("viewLicenses")->text(), "View licenses");
  EXPECT_EQ(dialog->findChild<QPushButton*>("closeAbout")->text(), "Close");
  EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(Qt::white));
  // Opened after the switch, so its title starts in English; changing the locale once more shows
  // that the open page follows too, although it was opened from another window.
  auto* page = static_cast<RVLicensePage*>(dialog->showLicenses());
  EXPECT_EQ(page->windowTitle(), "Licenses");
  footer.localizations->setLocale(RVLocale("nl", "NL"));
  EXPECT_EQ(page->windowTitle(), "Licenties");
  dialog->close();
}

TEST(RVQuorvelVersionTest, NoticeShowsANewVersionOrAFailedLookup) {
  // Takes the place of the platform's launcher, so the click further down is recorded here and
  // opens no browser. It has to be set up before the click.
  platform_engine::testing::FakeChannel launcher(platform_engine::channels::kUrlLauncher);
  launcher.answer(platform_engine::channels::url_launcher::kLaunch, QCborValue(true));
  Footer footer(std::nullopt, RVLocale("nl", "NL"));
  RVQuorvelVersion* notice = footer.line->notice();
  notice->setState({.newVersion = "Version 0.0.14", .downloadUrl = QUrl("https://example.com/d")});
  EXPECT_TRUE(notice->showsSomething());
  auto* blink = notice->findChild<BlinkText*>("newVersion");
  ASSERT_NE(blink, nullptr);
  EXPECT_EQ(blink->currentColor(), QColor(0x9E, 0x9E, 0x9E));
  QTest::mouseClick(blink, Qt::LeftButton);
  // The call may arrive only after events have run, so the test waits for it; asserting this also
  // keeps calls()[0] from reading an empty list.
  ASSERT_TRUE(platform_engine::testing::waitUntil([&] { return !launcher.calls().empty(); }));
  EXPECT_EQ(launcher.calls()[0].argument("url").toString(), "https://example.com/d");

  // The state is replaced as a whole: fields not named here take their defaults, so the new
  // version set before is gone and only the failure remains.
  notice->setState({.fetchFailed = true});
  auto* icon = notice->findChild<pkg_icons::RVIcon*>("fetchFailed");
  ASSERT_NE(icon, nullptr);
  auto* tooltip = notice->findChild<RVTooltip*>("fetchFailedTooltip");
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(tooltip->child(), icon);
  EXPECT_EQ(tooltip->text(), "Kan versie-informatie niet ophalen");
  // The failure flag is back at its default as well, so this also checks that the icon from the
  // state before does not linger.
  notice->setState({.newVersion = "Version 0.0.14"});  // no address: nothing to offer
  EXPECT_FALSE(notice->showsSomething());
}

}  // namespace
}  // namespace pkg_widgets
