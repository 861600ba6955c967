/*
 * Stores and reads string and boolean preferences through a platform channel. Each call sends a
 * CBOR map with the key, and its future completes when the channel answers; an error answer
 * arrives there as an RVPlatformException.
 */
#include "pkg_core_ui/rv_preferences.h"

#include <QCborMap>

#include "pkg_core/logging.h"
#include "platform_engine/channels.h"
#include "utils/rv_channel_call.h"

namespace pkg_core_ui {

namespace ch = platform_engine::channels;

QFuture<void> RVPreferences::set(const QString& key, const QVariant& value) {
  const char* method = nullptr;
  QCborValue stored;
  // The type must match exactly, since nothing is converted: the number 1 is not stored as a bool.
  // Other types are logged and get a finished future without an error, so the caller cannot tell
  // from it that nothing was stored.
  if (value.typeId() == QMetaType::QString) {
    method = ch::preferences::kSetString;
    stored = value.toString();
  } else if (value.typeId() == QMetaType::Bool) {
    method = ch::preferences::kSetBool;
    stored = value.toBool();
  } else {
    pkg_core::Logger("RVPreferences").severe("Invalid Type");
    return QtFuture::makeReadyFuture();
  }
  return detail::callChannel<void>(ch::kPreferences, method,
                                   QCborMap{{ch::args::kKey, key}, {ch::args::kValue, stored}},
                                   [](const QCborValue&) {});
}

QFuture<std::optional<QString>> RVPreferences::getString(const QString& key) {
  return detail::callChannel<std::optional<QString>>(
      ch::kPreferences, ch::preferences::kGetString, QCborMap{{ch::args::kKey, key}},
      [](const QCborValue& value) -> std::optional<QString> {
        // An answer of another type, null included, reads as no value rather than as an error.
        if (!value.isString()) return std::nullopt;
        return value.toString();
      });
}

QFuture<std::optional<bool>> RVPreferences::getBool(const QString& key) {
  return detail::callChannel<std::optional<bool>>(
      ch::kPreferences, ch::preferences::kGetBool, QCborMap{{ch::args::kKey, key}},
      [](const QCborValue& value) -> std::optional<bool> {
        if (!value.isBool()) return std::nullopt;
        return value.toBool();
      });
}

}  // namespace pkg_core_ui
