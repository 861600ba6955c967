/*
 * Keeps the default locale, the system locale and the installed Qt translator in one State object
 * that all functions share. A change of default is stored first, then made Qt's default, and then
 * Qt's translations are swapped to match. The system locale is separate: detection and reset
 * change it, and it is never copied into the default.
 */
#include "pkg_locale/intl.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace pkg_locale {

namespace {

constexpr char kInitialSystemLocale[] = "en_US";

struct State {
  std::optional<std::string> defaultLocale;
  std::string systemLocale = kInitialSystemLocale;
  Intl::Detector detector;
  std::unique_ptr<QTranslator> qtTranslations;
  QString qtTranslationsLanguage;
};

State& state() {
  // Built at the first call, so it is ready even when used during static initialisation elsewhere.
  static State s;
  return s;
}

std::optional<std::string> detectFromEnvironment() {
  // "C" and "POSIX" say nothing about a language.
  const QString name = QLocale::system().name();
  if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX")) {
    return std::nullopt;
  }
  return name.toStdString();
}

// Qt's own texts (the file dialogs, their buttons, message boxes) from Qt's
// translations for the language; installing them tells every widget, so
// dialogs that are open switch too. English is Qt's own language.
void followWithQtTranslations(const QLocale& locale) {
  State& s = state();
  // Translators are installed on the application object; before it exists, only the number and
  // date locale changes.
  if (!QCoreApplication::instance()) return;
  const QString language = QLocale::languageToCode(locale.language());
  // Going from "nl_NL" to "nl_BE" keeps the translator, as the language is the same.
  if (language == s.qtTranslationsLanguage) return;
  if (s.qtTranslations) QCoreApplication::removeTranslator(s.qtTranslations.get());
  s.qtTranslations.reset();
  s.qtTranslationsLanguage.clear();
  if (language == QLatin1String("en")) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // The language was cleared above, so a later call for the same language tries to load again.
    return;
  }
  QCoreApplication::installTranslator(translator.get());
  // Installing does not pass ownership, so the translator is kept here for as long as it is in
  // use.
  s.qtTranslations = std::move(translator);
  s.qtTranslationsLanguage = language;
}

}  // namespace

std::optional<std::string> Intl::defaultLocale() { return state().defaultLocale; }

void Intl::setDefaultLocale(std::optional<std::string> locale) {
  state().defaultLocale = std::move(locale);
  const QLocale chosen = state().defaultLocale
                             ? QLocale(QString::fromStdString(*state().defaultLocale))
                             : QLocale::system();
  QLocale::setDefault(chosen);
  followWithQtTranslations(chosen);
}

QString Intl::qtTranslationsLanguage() { return state().qtTranslationsLanguage; }

std::string Intl::systemLocale() { return state().systemLocale; }

std::string Intl::findSystemLocale() {
  State& s = state();
  std::optional<std::string> found = s.detector ? s.detector() : detectFromEnvironment();
  // An empty text counts as a failed detection.
  if (found && !found->empty()) s.systemLocale = *found;
  return s.systemLocale;
}

void Intl::setDetector(Detector detector) { state().detector = std::move(detector); }

void Intl::reset() {
  // Goes through the setter so that Qt's default and the translations follow. The detector is left
  // as it was.
  setDefaultLocale(std::nullopt);
  state().systemLocale = kInitialSystemLocale;
}

}  // namespace pkg_locale
