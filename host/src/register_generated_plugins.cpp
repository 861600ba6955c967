/*
 * Sets up the native plug-ins by asking the registry for a registrar under each plug-in's name and
 * handing it straight to that plug-in's register function. The registry records the names in the
 * order they are requested, so moving a line here changes what requestedPlugins() returns, and the
 * host tests compare that list.
 */
#include "host/register_generated_plugins.h"

#include <platform_engine/plugin_registry.h>
#include <platform_plugins/plugins.h>

namespace host {

using namespace platform_plugins;

// Call this once per registry: a name that was already requested yields a null registrar the
// second time.
void RegisterGeneratedPlugins(platform_engine::PluginRegistry& registry) {
  registerDeviceInformation(registry.registrarForPlugin(kDeviceInformationPlugin));
  registerFilePicker(registry.registrarForPlugin(kFilePickerPlugin));
  registerFileSelector(registry.registrarForPlugin(kFileSelectorPlugin));
  registerEngineContext(registry.registrarForPlugin(kEngineContextPlugin));
  registerOpenFile(registry.registrarForPlugin(kOpenFilePlugin));
  registerFolderOpener(registry.registrarForPlugin(kFolderOpenerPlugin));
  // The rasteriser is called directly; its plug-in gets no channel.
  registry.registrarForPlugin(kPdfiumPlugin).reset();
  registerScreenInformation(registry.registrarForPlugin(kScreenInformationPlugin));
  registerPreferences(registry.registrarForPlugin(kPreferencesPlugin));
  registerDragAndDrop(registry.registrarForPlugin(kDragAndDropPlugin));
  registerUrlLauncher(registry.registrarForPlugin(kUrlLauncherPlugin));
  registerWindowManager(registry.registrarForPlugin(kWindowManagerPlugin));
}

}  // namespace host
