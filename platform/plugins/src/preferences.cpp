/*
 * Serves texts and booleans by key from a QSettings store over the preferences channel. Each
 * handler first extracts its arguments, with helpers that answer the error themselves, and then
 * reads or changes the one shared store. Both setters end in the same write routine, which flushes
 * to disk before replying, so a success means the value was written. Reading an absent key gives
 * null, not an error.
 */
#include "channel_plugin.h"
#include "platform_plugins/plugins.h"

#include <platform_engine/channels.h>

#include <QSettings>

namespace platform_plugins {

namespace ch = platform_engine::channels;

namespace {

class PreferencesPlugin : public ChannelPlugin {
 public:
  // An empty file name selects the user's own settings in the platform's native format; otherwise
  // the given file is used as INI. The store is a child of the plug-in and is deleted with it.
  PreferencesPlugin(std::shared_ptr<Registrar> registrar, const QString& file)
      : ChannelPlugin(std::move(registrar), ch::kPreferences),
        settings(file.isEmpty()
                     ? new QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                     QStringLiteral("ardentis"), QStringLiteral("ardentis"), this)
                     : new QSettings(file, QSettings::IniFormat, this)) {
    namespace p = ch::preferences;
    on(p::kGetString, [this](const MethodCall& call, Reply reply) {
      // On a missing or mistyped argument the helper has already replied, so the handler must
      // return without a second answer.
      auto key = textArgument(call, ch::args::kKey, reply);
      if (!key) return;
      QVariant v = settings->value(*key);
      reply.success(v.isValid() ? QCborValue(v.toString()) : QCborValue(nullptr));
    });
    on(p::kGetBool, [this](const MethodCall& call, Reply reply) {
      auto key = textArgument(call, ch::args::kKey, reply);
      if (!key) return;
      reply.success(readBool(settings->value(*key)));
    });
    on(p::kSetString, [this](const MethodCall& call, Reply reply) {
      auto key = textArgument(call, ch::args::kKey, reply);
      if (!key) return;
      auto value = textArgument(call, ch::args::kValue, reply);
      if (!value) return;
      store(*key, *value, reply);
    });
    on(p::kSetBool, [this](const MethodCall& call, Reply reply) {
      auto key = textArgument(call, ch::args::kKey, reply);
      if (!key) return;
      auto value = boolArgument(call, ch::args::kValue, reply);
      if (!value) return;
      store(*key, *value, reply);
    });
    on(p::kRemove, [this](const MethodCall& call, Reply reply) {
      auto key = textArgument(call, ch::args::kKey, reply);
      if (!key) return;
      settings->remove(*key);
      settings->sync();
      reply.success(true);
    });
  }

 private:
  // The INI format keeps booleans as the texts "true" and "false".
  static QCborValue readBool(const QVariant& v) {
    if (!v.isValid()) return QCborValue(nullptr);
    // A value set since the store was opened can still be a real boolean, while one loaded from
    // the file is a text; both forms have to be read. Another text, such as "yes", gives null.
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    QString text = v.toString();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return QCborValue(nullptr);
  }

  void store(const QString& key, const QVariant& value, const Reply& reply) {
    settings->setValue(key, value);
    // setValue alone changes memory, so the status says nothing about the write until sync has
    // run.
    settings->sync();
    if (settings->status() != QSettings::NoError)
      return reply.error(QStringLiteral("write_failed"),
                         QStringLiteral("could not write %1").arg(settings->fileName()));
    reply.success(true);
  }

  QSettings* settings;
};

}  // namespace

void registerPreferences(std::shared_ptr<Registrar> registrar, const QString& settingsFile) {
  if (!registrar) return;
  new PreferencesPlugin(std::move(registrar), settingsFile);
}

}  // namespace platform_plugins
