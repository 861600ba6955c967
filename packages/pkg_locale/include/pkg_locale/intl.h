// The process-wide locale of number and date formatting: a default locale the
// application sets (unset at first) and the system locale detected from the
// operating system. Setting the default also makes it Qt's default locale, so
// every QLocale-formatted number and date follows it, and loads Qt's own
// translations for its language (Debian's qt6-translations-l10n), so Qt's
// dialogs and their buttons speak it too. UI thread only.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

namespace pkg_locale {

class Intl {
 public:
  // Returns the operating system's locale as "language_REGION", or nothing
  // when it cannot tell.
  using Detector = std::function<std::optional<std::string>()>;

  static std::optional<std::string> defaultLocale();
  // The language of Qt's translations now installed ("nl"), empty for none
  // (English, or no translations found for the language).
  static QString qtTranslationsLanguage();
  // Nothing unsets it (Qt's default goes back to the system's).
  static void setDefaultLocale(std::optional<std::string> locale);

  // "en_US" until a detection succeeds.
  static std::string systemLocale();
  // Detects the system locale and keeps it; a failed detection keeps the
  // previous one. Either way the kept one is returned.
  static std::string findSystemLocale();

  // The detector findSystemLocale uses; an empty function restores the one
  // that reads the environment (LC_ALL, LC_MESSAGES, LANG) through Qt.
  static void setDetector(Detector detector);
  // Forgets the default and the detected locale (for tests).
  static void reset();
};

}  // namespace pkg_locale
