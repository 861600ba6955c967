/*
 * Answers one channel method with a map of host, kernel, system and user details, gathered anew at
 * each call. Without a registrar, nothing is registered.
 */
#include "channel_plugin.h"
#include "platform_plugins/plugins.h"

#include <platform_engine/channels.h>

#include <QCborMap>
#include <QSysInfo>

namespace platform_plugins {

namespace ch = platform_engine::channels;

void registerDeviceInformation(std::shared_ptr<Registrar> registrar) {
  if (!registrar) return;
  auto* plugin = new ChannelPlugin(std::move(registrar), ch::kDeviceInfo);
  plugin->on(ch::device_info::kGetInfo, [](const MethodCall&, Reply reply) {
    // USERNAME is used when USER is not set; a USER that is set but empty stays empty. With
    // neither set, the user name is empty and the reply still succeeds.
    QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    // "computerName" and "hostName" carry the same value.
    reply.success(QCborMap{
        {QStringLiteral("computerName"), QSysInfo::machineHostName()},
        {QStringLiteral("hostName"), QSysInfo::machineHostName()},
        {QStringLiteral("kernelType"), QSysInfo::kernelType()},
        {QStringLiteral("kernelVersion"), QSysInfo::kernelVersion()},
        {QStringLiteral("osName"), QSysInfo::productType()},
        {QStringLiteral("osVersion"), QSysInfo::productVersion()},
        {QStringLiteral("prettyName"), QSysInfo::prettyProductName()},
        {QStringLiteral("arch"), QSysInfo::currentCpuArchitecture()},
        {QStringLiteral("userName"), user},
    });
  });
}

}  // namespace platform_plugins
