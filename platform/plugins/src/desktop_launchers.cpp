// Open file, folder opener and URL launcher: the three ways the application
// hands something to the desktop.
#include "channel_plugin.h"
#include "platform_plugins/plugins.h"

#include <platform_engine/channels.h>

#include <QCborMap>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace platform_plugins {

namespace ch = platform_engine::channels;

UrlOpener desktopUrlOpener() {
  return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

ProcessStarter detachedProcessStarter() {
  return [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
}

QString folderOpenerProgram() {
#ifdef Q_OS_MACOS
  return QStringLiteral("open");
#else
  return QStringLiteral("xdg-open");
#endif
}

void registerOpenFile(std::shared_ptr<Registrar> registrar, UrlOpener opener) {
  if (!registrar) return;
  auto* plugin = new ChannelPlugin(std::move(registrar), ch::kOpenFile);
  plugin->on(ch::open_file::kOpenFile, [opener](const MethodCall& call, Reply reply) {
    auto path = textArgument(call, ch::args::kPath, reply);
    if (!path) return;
    auto answer = [&](const char* type, const QString& message) {
      reply.success(QCborMap{{QStringLiteral("type"), QLatin1String(type)},
                             {QStringLiteral("message"), message}});
    };
    QFileInfo info(*path);
    if (!info.exists()) return answer("fileNotFound", QStringLiteral("the file does not exist"));
    if (!opener(QUrl::fromLocalFile(info.absoluteFilePath())))
      return answer("error", QStringLiteral("no application opened the file"));
    answer("done", QStringLiteral("done"));
  });
}

void registerFolderOpener(std::shared_ptr<Registrar> registrar, ProcessStarter starter) {
  if (!registrar) return;
  auto* plugin = new ChannelPlugin(std::move(registrar), ch::kFolderOpener);
  plugin->on(ch::folder_opener::kOpenFolder, [starter](const MethodCall& call, Reply reply) {
    auto path = textArgument(call, ch::args::kPath, reply);
    if (!path) return;
    QFileInfo info(*path);
    if (path->isEmpty() || !info.isDir())
      return reply.error(QStringLiteral("open_failed"),
                         QStringLiteral("not a folder: %1").arg(*path));
    // The absolute path is one argument and never starts with "-", so the
    // opener cannot read it as an option; no shell is involved.
    QString program = folderOpenerProgram();
    if (!starter(program, {info.absoluteFilePath()}))
      return reply.error(QStringLiteral("open_failed"),
                         QStringLiteral("could not start %1").arg(program));
    reply.success(true);
  });
}

void registerUrlLauncher(std::shared_ptr<Registrar> registrar, UrlOpener opener) {
  if (!registrar) return;
  auto* plugin = new ChannelPlugin(std::move(registrar), ch::kUrlLauncher);
  auto parse = [](const MethodCall& call, const Reply& reply) -> std::optional<QUrl> {
    auto text = textArgument(call, ch::args::kUrl, reply);
    if (!text) return std::nullopt;
    return QUrl(*text, QUrl::StrictMode);
  };
  plugin->on(ch::url_launcher::kCanLaunch, [parse](const MethodCall& call, Reply reply) {
    auto url = parse(call, reply);
    if (url) reply.success(url->isValid() && !url->scheme().isEmpty());
  });
  plugin->on(ch::url_launcher::kLaunch, [parse, opener](const MethodCall& call, Reply reply) {
    auto url = parse(call, reply);
    if (!url) return;
    reply.success(url->isValid() && !url->scheme().isEmpty() && opener(*url));
  });
}

}  // namespace platform_plugins
