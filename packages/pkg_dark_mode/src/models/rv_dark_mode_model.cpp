/*
 * Maps theme modes to and from their stored text and keeps the current mode in step with the
 * preference. A load turns the text into a mode and hands any difference to toggleMode, so a load
 * that changes the mode also writes the preference back. An unknown text or a failed write is only
 * logged.
 */
#include "pkg_dark_mode/rv_dark_mode_model.h"

#include <exception>

#include "pkg_core/logging.h"
#include "pkg_core_ui/rv_preferences.h"

namespace pkg_dark_mode {
namespace {
constexpr char kKey[] = "theme.mode";

const pkg_core::Logger& log() {
  static const pkg_core::Logger logger("RVDarkModeModel");
  return logger;
}
}  // namespace

QString themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::system:
      return QStringLiteral("system");
    case ThemeMode::light:
      return QStringLiteral("light");
    case ThemeMode::dark:
      return QStringLiteral("dark");
  }
  return {};
}

std::optional<ThemeMode> themeModeFromName(const QString& name) {
  // Searching through themeModeName keeps both directions in agreement, but a new mode must be
  // added to this list as well.
  for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
    if (themeModeName(mode) == name) return mode;
  }
  return std::nullopt;
}

QFuture<void> RVDarkModeModel::load() {
  return pkg_core_ui::RVPreferences::getString(kKey).then(
      [this, alive = lifetime()](const std::optional<QString>& stored) {
        // The store may answer after the model is gone, so the lifetime token is tested before
        // disposed(), which reads the model.
        if (!stored || alive.expired() || disposed()) return;
        const std::optional<ThemeMode> mode = themeModeFromName(*stored);
        if (!mode) {
          // No exception may cross the event loop; a bad value changes nothing.
          log().severe("No theme mode named \"" + stored->toStdString() + "\"");
          return;
        }
        if (*mode != themeMode_) toggleMode();
      });
}

void RVDarkModeModel::toggleMode() {
  themeMode_ = themeMode_ == ThemeMode::light ? ThemeMode::dark : ThemeMode::light;
  pkg_core_ui::RVPreferences::set(kKey, themeModeName(themeMode_))
      .onFailed(
          [](const std::exception& e) { log().severe("Storing the theme mode failed", e.what()); });
  notifyListeners();
}

}  // namespace pkg_dark_mode
