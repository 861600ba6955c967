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
#include <memory>

namespace platform_plugins {

namespace ch = platform_engine::channels;

UrlOpener desktopUrlOpener() {
  return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

// The result covers the start alone; how the detached program ends is not known here.
ProcessStarter detachedProcessStarter() {
  return [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
}

// Each run gets its own QProcess and returns after starting it. `done` is called once, either from
// the failed start or from the end of the program, since a program that did not start emits no
// `finished`.
ProgramRunner watchedProgramRunner() {
  return [](const QString& program, const QStringList& arguments,
            std::function<void(const ProgramEnd&)> done) {
    // The application as parent deletes a process that is still unfinished when the application
    // object goes.
    auto* process = new QProcess(QCoreApplication::instance());
    // Only the opener's end tells whether anything opened: "xdg-open" with no
    // file manager behind it takes seconds to give up on a busy machine.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, done](QProcess::ProcessError error) {
                       // A crash is reported here as well as by `finished`; passing it on from
                       // both would call `done` twice.
                       if (error != QProcess::FailedToStart) return;
                       done(ProgramEnd{ProgramEnd::Kind::notStarted});
                       // Deletion is deferred because the process is still emitting this signal.
                       process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, done](int code, QProcess::ExitStatus status) {
                       // Tested before the code, because an exit code means nothing after a crash.
                       if (status == QProcess::CrashExit) {
                         done(ProgramEnd{ProgramEnd::Kind::crashed});
                       } else if (code != 0) {
                         done(ProgramEnd{ProgramEnd::Kind::failed, code});
                       } else {
                         done(ProgramEnd{});
                       }
                       process->deleteLater();
                     });
    // Nobody reads the output, so it is discarded rather than collected in the process object's
    // buffers.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Started after both connections are made, so that an early failure is not missed.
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

// A missing file or a refusal by the desktop is still a successful reply; its "type" entry tells
// the outcomes apart. An argument that is not text gives an error reply instead.
void registerOpenFile(std::shared_ptr<Registrar> registrar, UrlOpener opener) {
  if (!registrar) return;
  // The plug-in is a child of the view, which deletes it.
  auto* plugin = new ChannelPlugin(std::move(registrar), ch::kOpenFile);
  plugin->on(ch::open_file::kOpenFile, [opener](const MethodCall& call, Reply reply) {
    auto path = textArgument(call, ch::args::kPath, reply);
    if (!path) return;
    // Captures `reply` by reference, which holds because it is used only before the handler
    // returns.
    auto answer = [&](const char* type, const QString& message) {
      reply.success(QCborMap{{QStringLiteral("type"), QLatin1String(type)},
                             {QStringLiteral("message"), message}});
    };
    // A relative path is resolved against the current directory. Folders pass the existence check
    // too, and a link whose target is gone does not.
    QFileInfo info(*path);
    if (!info.exists()) return answer("fileNotFound", QStringLiteral("the file does not exist"));
    if (!opener(QUrl::fromLocalFile(info.absoluteFilePath())))
      return answer("error", QStringLiteral("no application opened the file"));
    answer("done", QStringLiteral("done"));
  });
}

// Adapts a plain starter to the runner form. `done` is called before the runner returns, and a
// true result counts as success whatever the program's later exit status.
void registerFolderOpener(std::shared_ptr<Registrar> registrar, ProcessStarter starter) {
  // The three-parameter lambda converts to ProgramRunner but not to ProcessStarter, so this picks
  // the other overload and does not call itself.
  registerFolderOpener(
      std::move(registrar), [starter](const QString& program, const QStringList& arguments,
                                      std::function<void(const ProgramEnd&)> done) {
        done(ProgramEnd{starter(program, arguments) ? ProgramEnd::Kind::done
                                                    : ProgramEnd::Kind::notStarted});
      });
}

namespace {

namespace fo = ch::folder_opener;

// The message is for logs; the details let the application word the reason
// in its own language.
void answerEnd(const Reply& reply, const QString& program, const ProgramEnd& end) {
  QString message;
  QCborMap details{{QLatin1String(fo::kProgram), program}};
  // Success replies and returns; the other kinds fill in the message and details for the shared
  // error reply below. If "xdg-open" fails with status 3, the message reads "no program opened it
  // (xdg-open ended with status 3)" and the details also hold the number 3.
  switch (end.kind) {
    case ProgramEnd::Kind::done:
      reply.success(true);
      return;
    case ProgramEnd::Kind::notStarted:
      message = QStringLiteral("could not start %1").arg(program);
      details.insert(QLatin1String(fo::kReason), QLatin1String(fo::kNotStarted));
      break;
    case ProgramEnd::Kind::failed:
      message = QStringLiteral("no program opened it (%1 ended with status %2)")
                    .arg(program)
                    .arg(end.status);
      details.insert(QLatin1String(fo::kReason), QLatin1String(fo::kFailed));
      details.insert(QLatin1String(fo::kStatus), end.status);
      break;
    case ProgramEnd::Kind::crashed:
      message = QStringLiteral("no program opened it (%1 stopped unexpectedly)").arg(program);
      details.insert(QLatin1String(fo::kReason), QLatin1String(fo::kCrashed));
      break;
  }
  reply.error(QLatin1String(fo::kOpenFailed), message, details);
}

}  // namespace

// The reply may come long after the method has returned, when the runner reports the end.
void registerFolderOpener(std::shared_ptr<Registrar> registrar, ProgramRunner runner) {
  if (!registrar) return;
  auto* plugin = new ChannelPlugin(std::move(registrar), ch::kFolderOpener);
  plugin->on(fo::kOpenFolder, [runner](const MethodCall& call, Reply reply) {
    auto path = textArgument(call, ch::args::kPath, reply);
    if (!path) return;
    QFileInfo info(*path);
    // Refused before any program is started, with a reason of its own in the details and no
    // program name.
    if (path->isEmpty() || !info.isDir())
      return reply.error(QLatin1String(fo::kOpenFailed),
                         QStringLiteral("not a folder: %1").arg(*path),
                         QCborMap{{QLatin1String(fo::kReason), QLatin1String(fo::kNotAFolder)}});
    // The absolute path is one argument and never starts with "-", so the
    // opener cannot read it as an option; no shell is involved.
    const QString program = folderOpenerProgram();
    // The callback holds its own copies of `reply` and `program`, since it can outlive this call.
    runner(program, {info.absoluteFilePath()},
           [reply, program](const ProgramEnd& end) { answerEnd(reply, program, end); });
  });
}

// Both methods share one parser. Text that is not a usable URL gives the answer false; an argument
// that is not text gives an error.
void registerUrlLauncher(std::shared_ptr<Registrar> registrar, UrlOpener opener) {
  if (!registrar) return;
  auto* plugin = new ChannelPlugin(std::move(registrar), ch::kUrlLauncher);
  auto parse = [](const MethodCall& call, const Reply& reply) -> std::optional<QUrl> {
    auto text = textArgument(call, ch::args::kUrl, reply);
    if (!text) return std::nullopt;
    // Strict mode leaves malformed text as an invalid URL instead of repairing it.
    return QUrl(*text, QUrl::StrictMode);
  };
  // Judges the form of the URL, not whether the desktop has a program for it. "page.html" is a
  // valid relative URL but has no scheme, so the answer is false.
  plugin->on(ch::url_launcher::kCanLaunch, [parse](const MethodCall& call, Reply reply) {
    auto url = parse(call, reply);
    if (url) reply.success(url->isValid() && !url->scheme().isEmpty());
  });
  plugin->on(ch::url_launcher::kLaunch, [parse, opener](const MethodCall& call, Reply reply) {
    auto url = parse(call, reply);
    if (!url) return;
    // The order matters: the opener runs only once the URL is valid and has a scheme, and its own
    // result then becomes the answer.
    reply.success(url->isValid() && !url->scheme().isEmpty() && opener(*url));
  });
}

}  // namespace platform_plugins
