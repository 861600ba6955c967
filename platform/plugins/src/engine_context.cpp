/*
 * Answers one channel call with the handle of the registrar's view; the number is read once at
 * registration and captured by value, so replying never touches the view.
 */
#include "channel_plugin.h"
#include "platform_plugins/plugins.h"

#include <platform_engine/channels.h>

namespace platform_plugins {

namespace ch = platform_engine::channels;

void registerEngineContext(std::shared_ptr<Registrar> registrar) {
  if (!registrar) return;
  auto* plugin = new ChannelPlugin(registrar, ch::kEngineContext);
  qint64 handle = registrar->view().handle();
  plugin->on(ch::engine_context::kGetEngineHandle,
             [handle](const MethodCall&, Reply reply) { reply.success(handle); });
}

}  // namespace platform_plugins
