// Loads the application library and checks its data symbol before its code
// runs.
#pragma once

#include "platform_engine/app_abi.h"

#include <QString>

namespace platform_engine {

class ViewController;

struct LoadedApp {
  bool ok = false;
  QString error;  // why loading was refused, for standard error
  const ArdentisAppData* data = nullptr;
  ArdentisAppCode code = nullptr;
};

class AppLoader {
 public:
  // libApp.so in the folder of the running executable.
  static QString defaultLibraryPath();

  // Opens the library and checks both symbols and the ABI version. A
  // refused library is closed again; an accepted one stays loaded for the
  // life of the process.
  static LoadedApp load(const QString& libraryPath);

  // Loads and runs the entry point; answers its status, or 1 after printing
  // the reason for a refused library on standard error.
  static int run(const QString& libraryPath, ViewController* view);
};

}  // namespace platform_engine
