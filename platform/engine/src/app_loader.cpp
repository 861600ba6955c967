/*
 * Opens the application library with dlopen, checks it and calls its entry point. run() relies on
 * load(), which looks up the data symbol first, compares the ABI version and only then looks for
 * the code symbol, so a library built for another ABI is turned away before its entry point is
 * touched. An accepted library is left open, since the data and code pointers handed back point
 * into it.
 */
#include "platform_engine/app_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <cstdio>

namespace platform_engine {

namespace {

// dlerror() gives an error once and then forgets it, so this must come straight after the failed
// call.
QString dlReason() {
  const char* text = dlerror();
  return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown reason");
}

}  // namespace

QString AppLoader::defaultLibraryPath() {
  // /proc/self/exe resolves links, so an installed link in bin/ still finds
  // the library beside the real executable.
  QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  QString folder = exe.isEmpty() ? QCoreApplication::applicationDirPath() : QFileInfo(exe).path();
  return QDir(folder).filePath(QStringLiteral("libApp.so"));
}

LoadedApp AppLoader::load(const QString& libraryPath) {
  LoadedApp app;
  QByteArray file = QFile::encodeName(libraryPath);
  // RTLD_NOW makes an unresolved function fail here, with a reason, rather than at its first call.
  void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    app.error =
        QStringLiteral("cannot load the application library %1: %2").arg(libraryPath, dlReason());
    return app;
  }
  auto refuse = [&](const QString& why) {
    app.error = QStringLiteral("refusing the application library %1: %2").arg(libraryPath, why);
    // Both pointers are cleared before dlclose(), which may unmap what they point to.
    app.data = nullptr;
    app.code = nullptr;
    dlclose(handle);
    return app;
  };
  dlerror();
  auto* data = static_cast<const ArdentisAppData*>(dlsym(handle, kArdentisAppDataSymbol));
  if (data == nullptr)
    return refuse(QStringLiteral("no data symbol %1").arg(QLatin1String(kArdentisAppDataSymbol)));
  if (data->abi_version != kArdentisAppAbiVersion)
    return refuse(QStringLiteral("ABI version %1, this engine needs %2")
                      .arg(data->abi_version)
                      .arg(kArdentisAppAbiVersion));
  void* code = dlsym(handle, kArdentisAppCodeSymbol);
  if (code == nullptr)
    return refuse(QStringLiteral("no code symbol %1").arg(QLatin1String(kArdentisAppCodeSymbol)));
  app.ok = true;
  app.data = data;
  app.code = reinterpret_cast<ArdentisAppCode>(code);
  return app;
}

int AppLoader::run(const QString& libraryPath, ViewController* view) {
  LoadedApp app = load(libraryPath);
  if (!app.ok) {
    std::fprintf(stderr, "ardentis: %s\n", qPrintable(app.error));
    // An entry point may also return 1, so the printed text tells the two failures apart.
    return 1;
  }
  int status = app.code(view);
  if (status != 0)
    std::fprintf(stderr, "ardentis: the application's entry point failed (status %d)\n", status);
  return status;
}

}  // namespace platform_engine
