// The plug-in registry: each native plug-in asks for a registrar under its own
// name and sets up its channels through it.
#pragma once

#include "platform_engine/messenger.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace platform_engine {

class ViewController;

class Registrar {
 public:
  Registrar(QString pluginName, ViewController& view);
  ~Registrar();
  Registrar(const Registrar&) = delete;
  Registrar& operator=(const Registrar&) = delete;

  const QString& pluginName() const { return name; }
  ViewController& view() const { return controller; }
  Messenger& messenger() const { return Messenger::instance(); }

  // Installs the plug-in's handler of a channel. The handler stays until the
  // registrar goes away (the plug-in keeps its registrar).
  void setChannelHandler(const QString& channel, MethodHandler handler);
  QStringList channels() const;

 private:
  QString name;
  ViewController& controller;
  struct Installed {
    QString channel;
    HandlerToken token;
  };
  std::vector<Installed> installed;
};

class PluginRegistry {
 public:
  virtual ~PluginRegistry() = default;
  // One registrar per plug-in name; a second request for a name answers null.
  virtual std::shared_ptr<Registrar> registrarForPlugin(const QString& pluginName) = 0;
};

}  // namespace platform_engine
