#pragma once

#include <QFuture>
#include <QString>
#include <optional>

#include "pkg_state_management/rv_change_notifier.h"

namespace pkg_dark_mode {

// The application's appearance: follow the system, light or dark.
enum class ThemeMode { system, light, dark };

// "system", "light" or "dark".
QString themeModeName(ThemeMode mode);
// The mode of exactly that name; nothing for any other text ("Dark", "blue").
std::optional<ThemeMode> themeModeFromName(const QString& name);

// The light/dark choice, kept under the preference "theme.mode". No control
// switches it; it changes through the stored preference (load) or toggleMode.
class RVDarkModeModel : public pkg_state_management::RVChangeNotifier {
 public:
  ThemeMode themeMode() const { return themeMode_; }

  // Reads "theme.mode" and, when it names a mode other than the current one,
  // calls toggleMode. A text that names no mode is logged at SEVERE and
  // changes nothing. A failing store fails the future.
  QFuture<void> load();

  // Dark from light; light from dark and from system alike. Stores the new
  // mode's name without waiting for the store, then notifies.
  void toggleMode();

 private:
  ThemeMode themeMode_ = ThemeMode::light;
};

}  // namespace pkg_dark_mode
