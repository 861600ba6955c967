#include "pkg_core_ui/rv_localizations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace pkg_core_ui {
namespace {

struct Greeting {
  QString hello;
};

// Greets in English and Dutch; counts loads so tests can see reloads.
class GreetingDelegate : public RVLocalizationsDelegate<Greeting> {
 public:
  explicit GreetingDelegate(bool reload = false) : reload_(reload) {}
  bool isSupported(const RVLocale& l) const override {
    return l.languageCode() == "en" || l.languageCode() == "nl";
  }
  std::shared_ptr<const Greeting> load(const RVLocale& l) const override {
    ++loads;
    return std::make_shared<const Greeting>(
        Greeting{l.languageCode() == "nl" ? QString("Hallo") : QString("Hello")});
  }
  bool shouldReload(const RVLocalizationsDelegateBase&) const override { return reload_; }
  mutable int loads = 0;

 private:
  bool reload_;
};

TEST(RVLocaleTest, ParsesAndMapsWithdrawnCodes) {
  struct Case {
    const char* text;
    const char* language;
    const char* country;
    const char* written;
  } cases[] = {
      {"nl_NL", "nl", "NL", "nl_NL"},
      {"en-US", "en", "US", "en_US"},
      {"en", "en", "", "en"},
      {"iw_IL", "he", "IL", "he_IL"},
      {"in", "id", "", "id"},
      {"de_DD", "de", "DE", "de_DE"},
      {"zh_Hant_TW", "zh", "TW", "zh_TW"},
  };
  for (const Case& c : cases) {
    const RVLocale locale = RVLocale::parse(c.text);
    EXPECT_EQ(locale.languageCode(), c.language) << c.text;
    EXPECT_EQ(locale.countryCode(), c.country) << c.text;
    EXPECT_EQ(locale.toString(), c.written) << c.text;
  }
  EXPECT_EQ(RVLocale("iw"), RVLocale("he"));
}

TEST(RVLocalizationsTest, NearestScopeServesItsTextsAndUnsupportedTypesAreAbsent) {
  QWidget root;
  auto* layout = new QVBoxLayout(&root);
  auto* inner = new QWidget;
  layout->addWidget(inner);
  auto* label = new QLabel(inner);
  auto delegate = std::make_shared<GreetingDelegate>();
  RVLocalizations::install(&root, RVLocale("nl", "NL"), {delegate});

  EXPECT_EQ(RVLocalizations::of<Greeting>(label).hello, "Hallo");
  EXPECT_EQ(RVLocalizations::localeOf(label), RVLocale("nl", "NL"));

  // A nearer scope in English wins for widgets below it.
  RVLocalizations::install(inner, RVLocale("en", "GB"), {delegate});
  EXPECT_EQ(RVLocalizations::of<Greeting>(label).hello, "Hello");
  EXPECT_EQ(RVLocalizations::of<Greeting>(&root).hello, "Hallo");

  // German is not supported: the text set is absent and of() fails naming it.
  RVLocalizations::nearest(inner)->setLocale(RVLocale("de", "DE"));
  EXPECT_EQ(RVLocalizations::maybeOf<Greeting>(inner), nullptr);
  QWidget lonely;
  EXPECT_EQ(RVLocalizations::maybeOf<Greeting>(&lonely), nullptr);
  try {
    RVLocalizations::of<Greeting>(&lonely);
    FAIL() << "no scope above";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("Greeting"), std::string::npos) << e.what();
  }
}

TEST(RVLocalizationsTest, FirstSupportingDelegateOfATypeWins) {
  struct EnglishOnly : GreetingDelegate {
    bool isSupported(const RVLocale& l) const override { return l.languageCode() == "en"; }
    std::shared_ptr<const Greeting> load(const RVLocale&) const override {
      return std::make_shared<const Greeting>(Greeting{"Howdy"});
    }
  };
  QWidget root;
  auto* scope = RVLocalizations::install(
      &root, RVLocale("en", "US"),
      {std::make_shared<EnglishOnly>(), std::make_shared<GreetingDelegate>()});
  EXPECT_EQ(scope->find<Greeting>()->hello, "Howdy");
  scope->setLocale(RVLocale("nl", "NL"));  // the first one does not speak Dutch
  EXPECT_EQ(scope->find<Greeting>()->hello, "Hallo");
}

TEST(RVLocalizationsTest, WatchersRefreshOnLocaleChangesOnly) {
  QWidget root;
  auto* label = new QLabel(&root);
  auto delegate = std::make_shared<GreetingDelegate>();
  auto* scope = RVLocalizations::install(&root, RVLocale("en", "US"), {delegate});
  int refreshes = 0;
  RVLocalizations::watch(label, [&] {
    ++refreshes;
    label->setText(RVLocalizations::of<Greeting>(label).hello);
  });
  EXPECT_EQ(label->text(), "Hello");
  scope->setLocale(RVLocale("nl", "NL"));
  EXPECT_EQ(label->text(), "Hallo");
  // Installing again on the same host updates the scope its watchers know.
  EXPECT_EQ(RVLocalizations::install(&root, RVLocale("en", "US"), {delegate}), scope);
  EXPECT_EQ(label->text(), "Hello");
  scope->setLocale(RVLocale("nl", "NL"));
  scope->setLocale(RVLocale("nl", "NL"));  // same locale: nothing to do
  EXPECT_EQ(refreshes, 4);
  EXPECT_EQ(delegate->loads, 4);

  // Same delegates, no reload asked: no reload. A delegate asking for one: reload.
  scope->update(RVLocale("nl", "NL"), {delegate});
  EXPECT_EQ(delegate->loads, 4);
  scope->update(RVLocale("nl", "NL"), {std::make_shared<GreetingDelegate>(true)});
  EXPECT_EQ(refreshes, 5);

  // A refresh that throws from a signal is logged, not passed to the event loop.
  auto* other = new QLabel(&root);
  bool armed = false;
  RVLocalizations::watch(other, [&] {
    if (armed) throw std::runtime_error("boom");
  });
  armed = true;
  EXPECT_NO_THROW(scope->setLocale(RVLocale("en", "US")));
  EXPECT_EQ(label->text(), "Hello");
}

// Texts follow the language live, and a label made before it was placed
// speaks the language of where it ends up.
TEST(RVLocalizationsTest, TextsFollowLiveSwitchesAndMoves) {
  auto delegate = std::make_shared<GreetingDelegate>();
  QWidget english;
  QWidget dutch;
  auto* englishScope = RVLocalizations::install(&english, RVLocale("en", "US"), {delegate});
  RVLocalizations::install(&dutch, RVLocale("nl", "NL"), {delegate});
  auto* label = new QLabel;
  RVLocalizations::watch(label, [label] {
    const auto* texts = RVLocalizations::maybeOf<Greeting>(label);
    label->setText(texts ? texts->hello : QString("-"));
  });
  EXPECT_EQ(label->text(), "-");
  label->setParent(&english);
  EXPECT_EQ(label->text(), "Hello");
  englishScope->setLocale(RVLocale("nl", "NL"));
  EXPECT_EQ(label->text(), "Hallo");
  englishScope->setLocale(RVLocale("en", "US"));
  EXPECT_EQ(label->text(), "Hello");
  label->setParent(&dutch);
  EXPECT_EQ(label->text(), "Hallo");
  // The scope it left no longer reaches it.
  englishScope->setLocale(RVLocale("nl", "NL"));
  englishScope->setLocale(RVLocale("en", "US"));
  EXPECT_EQ(label->text(), "Hallo");
}

TEST(RVLocalizationsTest, UnsupportedLocaleErrorNamesTextSetAndLocale) {
  const RVUnsupportedLocaleError error("PkgWidgetsText", RVLocale("de", "DE"));
  EXPECT_EQ(std::string(error.what())
                .rfind("PkgWidgetsText.delegate failed to load unsupported locale \"de_DE\". ", 0),
            0u)
      << error.what();
}

}  // namespace
}  // namespace pkg_core_ui
