// The native plug-ins. Each registration entry takes the registrar that the
// host asked for under the plug-in's name and installs the plug-in's
// channels (see platform_engine/channels.h). The plug-in keeps its
// registrar for as long as the engine's view lives.
#pragma once

#include <platform_engine/plugin_registry.h>

#include <QEvent>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace platform_plugins {

using platform_engine::Registrar;

inline constexpr char kDeviceInformationPlugin[] = "DeviceInformationPlugin";
inline constexpr char kFilePickerPlugin[] = "FilePickerPlugin";
inline constexpr char kFileSelectorPlugin[] = "FileSelectorPlugin";
inline constexpr char kEngineContextPlugin[] = "EngineContextPlugin";
inline constexpr char kOpenFilePlugin[] = "OpenFilePlugin";
inline constexpr char kFolderOpenerPlugin[] = "FolderOpenerPlugin";
inline constexpr char kPdfiumPlugin[] = "PdfiumPlugin";  // registers nothing
inline constexpr char kScreenInformationPlugin[] = "ScreenInformationPlugin";
inline constexpr char kPreferencesPlugin[] = "PreferencesPlugin";
inline constexpr char kDragAndDropPlugin[] = "DragAndDropPlugin";
inline constexpr char kUrlLauncherPlugin[] = "UrlLauncherPlugin";
inline constexpr char kWindowManagerPlugin[] = "WindowManagerPlugin";

// The dialogs behind the file picker and the file selector; QFileDialog by
// default, replaceable for tests.
struct FileDialogs {
  // Answers the chosen files, empty when cancelled. `filter` is in
  // QFileDialog's syntax ("label (*.pdf *.PDF)", groups joined by ";;").
  std::function<QStringList(QWidget* parent, const QString& title, const QString& folder,
                            const QString& filter)>
      openFiles;
  // Answers the chosen folder, empty when cancelled.
  std::function<QString(QWidget* parent, const QString& title, const QString& folder)> chooseFolder;
  static FileDialogs native();
};

// Hands a URL to the desktop; true when it was handed over.
using UrlOpener = std::function<bool(const QUrl& url)>;
// Starts a program with an argument list, detached; true when it started.
using ProcessStarter = std::function<bool(const QString& program, const QStringList& arguments)>;

// How a program that was run ended.
struct ProgramEnd {
  enum class Kind { done, notStarted, failed, crashed };
  Kind kind = Kind::done;
  int status = 0;  // the exit status, when it failed
};

// Runs a program with an argument list and reports on the UI thread how it
// ended, whenever that is; the UI thread is not held meanwhile.
using ProgramRunner = std::function<void(const QString& program, const QStringList& arguments,
                                         std::function<void(const ProgramEnd& end)> done)>;

UrlOpener desktopUrlOpener();
ProcessStarter detachedProcessStarter();
// Waits for the program's end and its exit status.
ProgramRunner watchedProgramRunner();

// The desktop's folder opener: "open" on macOS, "xdg-open" elsewhere.
QString folderOpenerProgram();

void registerDeviceInformation(std::shared_ptr<Registrar> registrar);
void registerFilePicker(std::shared_ptr<Registrar> registrar,
                        FileDialogs dialogs = FileDialogs::native());
void registerFileSelector(std::shared_ptr<Registrar> registrar,
                          FileDialogs dialogs = FileDialogs::native());
void registerEngineContext(std::shared_ptr<Registrar> registrar);
void registerOpenFile(std::shared_ptr<Registrar> registrar, UrlOpener opener = desktopUrlOpener());
void registerFolderOpener(std::shared_ptr<Registrar> registrar, ProcessStarter starter);
// By default the opener's end is awaited, so a desktop where no program
// opens folders is reported instead of passing silently, however long the
// opener takes to find that out.
void registerFolderOpener(std::shared_ptr<Registrar> registrar,
                          ProgramRunner runner = watchedProgramRunner());
void registerScreenInformation(std::shared_ptr<Registrar> registrar);
// `settingsFile` empty: the user's settings (QSettings, native format,
// organisation and application "ardentis"); otherwise that INI file.
void registerPreferences(std::shared_ptr<Registrar> registrar, const QString& settingsFile = {});
void registerDragAndDrop(std::shared_ptr<Registrar> registrar);
void registerUrlLauncher(std::shared_ptr<Registrar> registrar,
                         UrlOpener opener = desktopUrlOpener());
void registerWindowManager(std::shared_ptr<Registrar> registrar);

// The event that asks the window holding the engine's view to end the
// program (the host posts it on SIGTERM, SIGINT or SIGHUP). The window
// manager tells the application ("terminate" on its events channel), which
// closes without asking; with prevent-close off, or nobody listening, the
// window closes at once.
QEvent::Type endRequestEvent();

}  // namespace platform_plugins
