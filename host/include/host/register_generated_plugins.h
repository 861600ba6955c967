#pragma once

namespace platform_engine {
class PluginRegistry;
}

namespace host {

// Registers the twelve native plug-ins in their fixed order, each with a
// registrar of its own. The PDF rasteriser's plug-in only has its registrar
// requested and released: it registers nothing.
void RegisterGeneratedPlugins(platform_engine::PluginRegistry& registry);

}  // namespace host
