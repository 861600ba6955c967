// A plug-in object that answers one channel from a table of methods. It lives
// as a child of the engine's view and keeps its registrar, so its handler
// goes away with the view.
#pragma once

#include <platform_engine/messenger.h>
#include <platform_engine/plugin_registry.h>
#include <platform_engine/view_controller.h>

#include <QObject>

#include <map>
#include <memory>
#include <optional>

namespace platform_plugins {

using platform_engine::MethodCall;
using platform_engine::Reply;

class ChannelPlugin : public QObject {
 public:
  using Method = std::function<void(const MethodCall& call, Reply reply)>;

  ChannelPlugin(std::shared_ptr<platform_engine::Registrar> registrar, const QString& channel);

  void on(const QString& method, Method fn) { methods[method] = std::move(fn); }
  platform_engine::ViewController& view() const { return registrar->view(); }

 protected:
  std::shared_ptr<platform_engine::Registrar> registrar;

 private:
  std::map<QString, Method> methods;
};

// Argument readers: answer "invalid_arguments" and return nothing when the
// argument is missing or of another type.
std::optional<QString> textArgument(const MethodCall& call, const QString& key, const Reply& reply);
std::optional<bool> boolArgument(const MethodCall& call, const QString& key, const Reply& reply);
std::optional<int> intArgument(const MethodCall& call, const QString& key, const Reply& reply);
// A text argument that may be absent or null.
QString optionalText(const MethodCall& call, const QString& key);

}  // namespace platform_plugins
