// Open file, folder opener and URL launcher: the three ways the application
// hands something to the desktop.
#include "channel_plugin.h"
#include "platform_plugins/plugins.h"

#include <platform_engine/channels.h>

#include <QCborMap>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <memory>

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

ProgramRunner watchedProgramRunner(int settleMs) {
  return [settleMs](const QString& program, const QStringList& arguments,
                    std::function<void(const QString&)> done) {
    auto* process = new QProcess(QCoreApplication::instance());
    auto answered = std::make_shared<bool>(false);
    auto answer = [answered, done = std::move(done)](const QString& failure) {
      if (*answered) return;
      *answered = true;
      done(failure);
    };
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer, program](QProcess::ProcessError error) {
                       if (error != QProcess::FailedToStart) return;
                       answer(QStringLiteral("could not start %1").arg(program));
                       process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer, program](int code, QProcess::ExitStatus status) {
                       if (status == QProcess::NormalExit && code == 0) {
                         answer({});
                       } else {
                         answer(QStringLiteral("no program opened it (%1 ended with status %2)")
                                    .arg(program)
                                    .arg(code));
                       }
                       process->deleteLater();
                     });
    QTimer::singleShot(settleMs, process, [answer] { answer({}); });
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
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
  registerFolderOpener(
      std::move(registrar), [starter](const QString& program, const QStringList& arguments,
                                      std::function<void(const QString&)> done) {
        done(starter(program, arguments) ? QString()
                                         : QStringLiteral("could not start %1").arg(program));
      });
}

void registerFolderOpener(std::shared_ptr<Registrar> registrar, ProgramRunner runner) {
  if (!registrar) return;
  auto* plugin = new ChannelPlugin(std::move(registrar), ch::kFolderOpener);
  plugin->on(ch::folder_opener::kOpenFolder, [runner](const MethodCall& call, Reply reply) {
    auto path = textArgument(call, ch::args::kPath, reply);
    if (!path) return;
    QFileInfo info(*path);
    if (path->isEmpty() || !info.isDir())
      return reply.error(QStringLiteral("open_failed"),
                         QStringLiteral("not a folder: %1").arg(*path));
    // The absolute path is one argument and never starts with "-", so the
    // opener cannot read it as an option; no shell is involved.
    runner(folderOpenerProgram(), {info.absoluteFilePath()}, [reply](const QString& failure) {
      if (failure.isEmpty()) {
        reply.success(true);
      } else {
        reply.error(QStringLiteral("open_failed"), failure);
      }
    });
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
