#include "pkg_locale/intl.h"

#include <QLocale>

namespace pkg_locale {

namespace {

constexpr char kInitialSystemLocale[] = "en_US";

struct State {
  std::optional<std::string> defaultLocale;
  std::string systemLocale = kInitialSystemLocale;
  Intl::Detector detector;
};

State& state() {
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

}  // namespace

std::optional<std::string> Intl::defaultLocale() { return state().defaultLocale; }

void Intl::setDefaultLocale(std::optional<std::string> locale) {
  state().defaultLocale = std::move(locale);
  QLocale::setDefault(state().defaultLocale
                          ? QLocale(QString::fromStdString(*state().defaultLocale))
                          : QLocale::system());
}

std::string Intl::systemLocale() { return state().systemLocale; }

std::string Intl::findSystemLocale() {
  State& s = state();
  std::optional<std::string> found = s.detector ? s.detector() : detectFromEnvironment();
  if (found && !found->empty()) s.systemLocale = *found;
  return s.systemLocale;
}

void Intl::setDetector(Detector detector) { state().detector = std::move(detector); }

void Intl::reset() {
  setDefaultLocale(std::nullopt);
  state().systemLocale = kInitialSystemLocale;
}

}  // namespace pkg_locale
