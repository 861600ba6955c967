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
  for (const Case& c :
       {Case{"en_US", true, false}, Case{"en_GB", true, false}, Case{"en", true, false},
        Case{"nl_NL", true, true}, Case{"nl_BE", true, true}, Case{"nl", true, true},
        Case{"de_DE", false, false}, Case{"iw_IL", false, false}}) {
    const RVLocale locale = RVLocale::parse(c.locale);
    EXPECT_EQ(delegate->isSupported(locale), c.supported) << c.locale;
    if (!c.supported) continue;
    auto texts = std::static_pointer_cast<const SimpleRunnerText>(delegate->loadErased(locale));
    EXPECT_EQ(isDutch(*texts), c.dutch) << c.locale;
  }
  EXPECT_FALSE(delegate->shouldReload(*delegate));
}

TEST(SimpleRunnerTextDelegate, TextsFollowTheScopeOfTheWidget) {
  QWidget root;
  auto* child = new QWidget(&root);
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
