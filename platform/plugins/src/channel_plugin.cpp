/*
 * Routes each call on a channel to the function stored under its method name, and gives those
 * functions readers that check argument types. A required reader that returns nothing has already
 * sent the error, so the method must return without replying again.
 */
#include "channel_plugin.h"

#include <QPointer>

namespace platform_plugins {

using platform_engine::kErrorInvalidArguments;

// The registrar must not be null. The base class is built before the member, so `r` is read for
// the parent before it is moved from.
ChannelPlugin::ChannelPlugin(std::shared_ptr<platform_engine::Registrar> r, const QString& channel)
    : QObject(&r->view()), registrar(std::move(r)) {
  // Becomes null when the plug-in is destroyed, so a late call is answered instead of reaching a
  // dead table.
  QPointer<ChannelPlugin> self(this);
  registrar->setChannelHandler(channel, [self](const MethodCall& call, Reply reply) {
    if (!self) {
      reply.notImplemented();
      return;
    }
    // Looked up at call time, so methods added after construction are found.
    auto it = self->methods.find(call.method);
    if (it == self->methods.end()) {
      reply.notImplemented();
      return;
    }
    it->second(call, reply);
  });
}

namespace {

void invalid(const Reply& reply, const QString& key, const char* kind) {
  reply.error(kErrorInvalidArguments,
              QStringLiteral("argument \"%1\" must be %2").arg(key, QLatin1String(kind)));
}

}  // namespace

std::optional<QString> textArgument(const MethodCall& call, const QString& key,
                                    const Reply& reply) {
  QCborValue v = call.argument(key);
  if (!v.isString()) {
    invalid(reply, key, "a text");
    return std::nullopt;
  }
  return v.toString();
}

std::optional<bool> boolArgument(const MethodCall& call, const QString& key, const Reply& reply) {
  QCborValue v = call.argument(key);
  if (!v.isBool()) {
    invalid(reply, key, "a boolean");
    return std::nullopt;
  }
  return v.toBool();
}

std::optional<int> intArgument(const MethodCall& call, const QString& key, const Reply& reply) {
  QCborValue v = call.argument(key);
  // Another type becomes -1 and fails the range check, as does NaN because the test is negated.
  // Fractions are cut: 2.9 gives 2.
  double d = v.isInteger() ? double(v.toInteger()) : v.isDouble() ? v.toDouble() : -1.0;
  if (!(d >= 0 && d <= 1e6)) {
    invalid(reply, key, "a number from 0 to 1000000");
    return std::nullopt;
  }
  return int(d);
}

// A value of another type also gives an empty string, without an error reply.
QString optionalText(const MethodCall& call, const QString& key) {
  QCborValue v = call.argument(key);
  return v.isString() ? v.toString() : QString();
}

}  // namespace platform_plugins
