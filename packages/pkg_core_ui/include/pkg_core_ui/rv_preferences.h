#pragma once

#include <QFuture>
#include <QString>
#include <QVariant>
#include <optional>

namespace pkg_core_ui {

// The user's preferences store, reached through the platform's preferences
// channel. Nothing is cached: what one call stored is what the next reads.
// A store that is not there (no handler) fails every future with an
// RVPlatformException.
//
//   RVPreferences::getString("userlocale").then(this, [](std::optional<QString> v) {...});
class RVPreferences {
 public:
  RVPreferences() = delete;

  // Stores a QString or a bool; any other value stores nothing, logs
  // "Invalid Type" at SEVERE on "RVPreferences" and completes normally.
  static QFuture<void> set(const QString& key, const QVariant& value);
  // Absent when the key holds no text.
  static QFuture<std::optional<QString>> getString(const QString& key);
  // Absent when the key holds no boolean.
  static QFuture<std::optional<bool>> getBool(const QString& key);
};

}  // namespace pkg_core_ui
