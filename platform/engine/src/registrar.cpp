/*
 * Sets a plug-in's channel handlers on the shared messenger and remembers their tokens, so that
 * the destructor takes off the ones still in place and leaves handlers that others have set since.
 */
#include "platform_engine/plugin_registry.h"

#include "platform_engine/view_controller.h"

namespace platform_engine {

Registrar::Registrar(QString pluginName, ViewController& view)
    : name(std::move(pluginName)), controller(view) {}

Registrar::~Registrar() {
  for (const Installed& i : installed) messenger().removeHandler(i.channel, i.token);
}

void Registrar::setChannelHandler(const QString& channel, MethodHandler handler) {
  HandlerToken token = messenger().setHandler(channel, std::move(handler));
  installed.push_back({channel, token});
  // Needs the controller alive, unlike the destructor, which uses only the messenger.
  controller.noteChannel(name, channel);
}

QStringList Registrar::channels() const {
  QStringList list;
  for (const Installed& i : installed) list << i.channel;
  return list;
}

}  // namespace platform_engine
