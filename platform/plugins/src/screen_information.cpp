/*
 * Describes the attached screens as maps for the screen channel, with the same description for the
 * primary screen and for the full list. Nothing is cached: each call asks Qt again, so screens
 * plugged in or removed show up in the next answer.
 */
#include "channel_plugin.h"
#include "platform_plugins/plugins.h"

#include <platform_engine/channels.h>

#include <QCborArray>
#include <QCborMap>
#include <QGuiApplication>
#include <QScreen>

namespace platform_plugins {

namespace ch = platform_engine::channels;

namespace {

// The width and height cover the whole screen, while the visible values leave out areas such as
// panels. All are in Qt's device-independent pixels; the scale factor relates them to physical
// ones.
QCborMap describe(const QScreen* screen, int index) {
  QRect all = screen->geometry();
  QRect visible = screen->availableGeometry();
  return QCborMap{
      {QStringLiteral("id"), QString::number(index)},
      {QStringLiteral("name"), screen->name()},
      {QStringLiteral("width"), all.width()},
      {QStringLiteral("height"), all.height()},
      {QStringLiteral("visibleX"), visible.x()},
      {QStringLiteral("visibleY"), visible.y()},
      {QStringLiteral("visibleWidth"), visible.width()},
      {QStringLiteral("visibleHeight"), visible.height()},
      {QStringLiteral("scaleFactor"), screen->devicePixelRatio()},
  };
}

}  // namespace

void registerScreenInformation(std::shared_ptr<Registrar> registrar) {
  if (!registrar) return;
  auto* plugin = new ChannelPlugin(std::move(registrar), ch::kScreenInfo);
  plugin->on(ch::screen_info::kGetPrimaryDisplay, [](const MethodCall&, Reply reply) {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr)
      return reply.error(QStringLiteral("no_screen"), QStringLiteral("no screen attached"));
    // The id is the position in Qt's screen list, so it matches the id the same screen gets in the
    // list of all displays.
    reply.success(describe(primary, int(QGuiApplication::screens().indexOf(primary))));
  });
  plugin->on(ch::screen_info::kGetAllDisplays, [](const MethodCall&, Reply reply) {
    QCborArray list;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) list.append(describe(screens[i], i));
    reply.success(list);
  });
}

}  // namespace platform_plugins
