/*
 * Checks the English and Dutch text sets: which locales the delegate takes, how a failure to write
 * the log file is worded, and how a widget finds its set. The delegate is asked whether it
 * supports a locale before a set is loaded for it. RVLocalizations, installed on a root widget,
 * serves lookups from the child as well. A change of locale changes what later lookups give, while
 * a set already held through a shared pointer stays as it was.
 */
#include "pkg_simple_runner/simple_runner_text.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "pkg_core_ui/rv_localizations.h"

namespace pkg_simple_runner {
namespace {

using pkg_core_ui::RVLocale;
using pkg_core_ui::RVLocalizations;

TEST(SimpleRunnerTextDelegate, SupportsEnglishAndDutchWithAnyCountry) {
  const auto delegate = SimpleRunnerText::delegate();
  struct Case {
    const char* locale;
    bool supported;
    bool dutch;
  };
  // The country plays no part: nl_BE loads the Dutch set just as nl_NL and a bare nl do. For an
  // unsupported locale the dutch value is never compared, because the loop moves on before loading
  // anything.
  for (const Case& c :
       {Case{"en_US", true, false}, Case{"en_GB", true, false}, Case{"en", true, false},
        Case{"nl_NL", true, true}, Case{"nl_BE", true, true}, Case{"nl", true, true},
        Case{"de_DE", false, false}, Case{"iw_IL", false, false}}) {
    const RVLocale locale = RVLocale::parse(c.locale);
    EXPECT_EQ(delegate->isSupported(locale), c.supported) << c.locale;
    if (!c.supported) continue;
    // The delegate hands the set back with its type erased. The static cast does no check, so it
    // relies on this delegate loading SimpleRunnerText sets.
    auto texts = std::static_pointer_cast<const SimpleRunnerText>(delegate->loadErased(locale));
    EXPECT_EQ(isDutch(*texts), c.dutch) << c.locale;
  }
  EXPECT_FALSE(delegate->shouldReload(*delegate));
}

// The log file's failure has the shape of an output's, with its frame in the
// run's language; the system's message stays as the system gives it.
TEST(SimpleRunnerText, ALogFileNotWrittenIsToldLikeAnOutput) {
  using Step = pkg_core::FileOutputStep;
  struct Case {
    std::optional<Step> step;
    const char* english;
    const char* dutch;
  };
  // The step chooses the words before the system's message. Without a step just the message stands
  // between the brackets, as in "(why)".
  const Case cases[] = {
      {Step::create, "Not written: /o/KORVO vantor.log (cannot create a file beside it: why)",
       "Niet geschreven: /o/KORVO vantor.log (kan er geen bestand naast maken: why)"},
      {Step::write, "Not written: /o/KORVO vantor.log (cannot write: why)",
       "Niet geschreven: /o/KORVO vantor.log (kan niet schrijven: why)"},
      {Step::replace, "Not written: /o/KORVO vantor.log (cannot put it in place: why)",
       "Niet geschreven: /o/KORVO vantor.log (kan het niet op zijn plaats zetten: why)"},
      {Step::remove, "Not written: /o/KORVO vantor.log (cannot remove: why)",
       "Niet geschreven: /o/KORVO vantor.log (kan niet verwijderen: why)"},
      {std::nullopt, "Not written: /o/KORVO vantor.log (why)",
       "Niet geschreven: /o/KORVO vantor.log (why)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SimpleRunnerTextEn().logFileNotWritten("/o/KORVO vantor.log", c.step, "why"),
              c.english);
    EXPECT_EQ(SimpleRunnerTextNl().logFileNotWritten("/o/KORVO vantor.log", c.step, "why"),
              c.dutch);
  }
}

TEST(SimpleRunnerTextDelegate, TextsFollowTheScopeOfTheWidget) {
  QWidget root;
  auto* child = new QWidget(&root);
  // With nothing installed on the widget or its parent, both lookups throw; there is no default
  // language to fall back on.
  EXPECT_THROW(SimpleRunnerText::of(child), std::logic_error);
  EXPECT_THROW(SimpleRunnerText::sharedOf(child), std::logic_error);
  RVLocalizations::install(&root, RVLocale("en", "US"), {SimpleRunnerText::delegate()});
  EXPECT_EQ(SimpleRunnerText::of(child).startProcessing(), "Start processing");
  auto english = SimpleRunnerText::sharedOf(child);
  RVLocalizations::nearest(&root)->setLocale(RVLocale("nl", "NL"));
  EXPECT_EQ(SimpleRunnerText::of(child).startProcessing(), "Start verwerking");
  EXPECT_EQ(SimpleRunnerText::sharedOf(child)->ready(), "Klaar");
  // A run keeps the set it took at Start.
  EXPECT_EQ(english->ready(), "Ready");
}

}  // namespace
}  // namespace pkg_simple_runner
