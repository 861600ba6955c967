// Preferences, dialogs, launchers and the information plug-ins.
#include <platform_engine/channels.h>
#include <platform_engine/testing.h>
#include <platform_engine/view_controller.h>
#include <platform_plugins/plugins.h>

#include <gtest/gtest.h>

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace platform_plugins {
namespace {

namespace ch = platform_engine::channels;
using platform_engine::MethodResult;
using platform_engine::ViewController;
using platform_engine::testing::callAndWait;

// Builds the arguments of a preferences call. A default QCborValue is undefined, not null, so
// leaving out the value leaves the entry out of the map, as the get and remove calls want.
QCborMap keyed(const char* key, QCborValue value = {}) {
  QCborMap map{{QLatin1String(ch::args::kKey), QLatin1String(key)}};
  if (!value.isUndefined()) map.insert(QLatin1String(ch::args::kValue), value);
  return map;
}

// The first view lives in an inner block and is gone before the second is made on the same file,
// so the later reads must come from disk and not from a store still in memory.
TEST(Preferences, StoresTextsAndBooleansByKeyInTheSettingsFile) {
  QTemporaryDir dir;
  QString file = dir.filePath(QStringLiteral("settings.conf"));
  namespace p = ch::preferences;
  {
    ViewController view;
    registerPreferences(view.registrarForPlugin(kPreferencesPlugin), file);
    // Nothing has been stored yet: an unknown key has to give null, so that the application can
    // tell "not set" from an empty text or false.
    EXPECT_TRUE(callAndWait(ch::kPreferences, p::kGetString, keyed("userlocale")).value().isNull());
    EXPECT_TRUE(
        callAndWait(ch::kPreferences, p::kGetBool, keyed("outputPerFile")).value().isNull());
    EXPECT_TRUE(
        callAndWait(ch::kPreferences, p::kSetString, keyed("userlocale", QStringLiteral("nl_NL")))
            .value()
            .toBool());
    EXPECT_TRUE(
        callAndWait(ch::kPreferences, p::kSetBool, keyed("outputPerFile", true)).isSuccess());
    EXPECT_TRUE(
        callAndWait(ch::kPreferences, p::kSetBool, keyed("duplicatePerPage", false)).isSuccess());
  }
  // A new start reads what the last one stored.
  ViewController view;
  registerPreferences(view.registrarForPlugin(kPreferencesPlugin), file);
  EXPECT_EQ(callAndWait(ch::kPreferences, p::kGetString, keyed("userlocale")).value().toString(),
            QStringLiteral("nl_NL"));
  // These were written as booleans and come back from the INI file as the texts "true" and
  // "false", so this covers the conversion on reading.
  QCborValue on = callAndWait(ch::kPreferences, p::kGetBool, keyed("outputPerFile")).value();
  QCborValue off = callAndWait(ch::kPreferences, p::kGetBool, keyed("duplicatePerPage")).value();
  // Checked first because toBool() gives false for anything that is not a boolean; a lost value
  // would otherwise pass as the stored false.
  ASSERT_TRUE(on.isBool() && off.isBool());
  EXPECT_TRUE(on.toBool());
  EXPECT_FALSE(off.toBool());

  // Removing has to bring back the answer for a key that was never set.
  EXPECT_TRUE(callAndWait(ch::kPreferences, p::kRemove, keyed("userlocale")).isSuccess());
  EXPECT_TRUE(callAndWait(ch::kPreferences, p::kGetString, keyed("userlocale")).value().isNull());
}

// Each setter gets a value of another type, and one call has no key. The refusal has to be an
// error reply, with no silent conversion of 3 to "3" or of "yes" to true.
TEST(Preferences, RefusesValuesOfTheWrongType) {
  QTemporaryDir dir;
  ViewController view;
  registerPreferences(view.registrarForPlugin(kPreferencesPlugin),
                      dir.filePath(QStringLiteral("settings.conf")));
  namespace p = ch::preferences;
  MethodResult number = callAndWait(ch::kPreferences, p::kSetString, keyed("file", 3));
  EXPECT_EQ(number.errorCode(), QLatin1String(platform_engine::kErrorInvalidArguments));
  MethodResult text = callAndWait(ch::kPreferences, p::kSetBool, keyed("x", QStringLiteral("yes")));
  EXPECT_EQ(text.errorCode(), QLatin1String(platform_engine::kErrorInvalidArguments));
  MethodResult noKey = callAndWait(ch::kPreferences, p::kGetString, QCborMap{});
  EXPECT_FALSE(noKey.isSuccess());
  // The refused write of 3 must have left nothing behind under its key.
  EXPECT_TRUE(callAndWait(ch::kPreferences, p::kGetString, keyed("file")).value().isNull());
}

// Records what the latest dialog was given. The counter covers both kinds of dialog, so a test can
// tell a fresh value from one left by an earlier call.
struct DialogLog {
  QString title, folder, filter;
  int calls = 0;
};

// Stands in for the desktop's dialogs and answers at once with fixed results. The log is captured
// by reference and must outlive the plug-in; files and folder are copied into the callbacks.
// Choosing a folder leaves the logged filter untouched, as that dialog has none.
FileDialogs fakeDialogs(DialogLog& log, QStringList files, QString folder) {
  FileDialogs d;
  d.openFiles = [&log, files](QWidget*, const QString& title, const QString& dir,
                              const QString& filter) {
    ++log.calls;
    log.title = title;
    log.folder = dir;
    log.filter = filter;
    return files;
  };
  d.chooseFolder = [&log, folder](QWidget*, const QString& title, const QString& dir) {
    ++log.calls;
    log.title = title;
    log.folder = dir;
    return folder;
  };
  return d;
}

// Follows one type group through to the dialog: the paths must come back complete and in order,
// and the folder asked for must arrive unchanged.
TEST(FileSelector, OpensSeveralFilesWithOneFilterAndInitialFolder) {
  namespace fs = ch::file_selector;
  DialogLog log;
  ViewController view;
  registerFileSelector(
      view.registrarForPlugin(kFileSelectorPlugin),
      fakeDialogs(log, {QStringLiteral("/a/b/c.pdf"), QStringLiteral("/a/d.pdf")}, {}));
  QCborMap group{
      {QLatin1String(fs::kLabel), QStringLiteral("open ([pdf, png])")},
      {QLatin1String(fs::kExtensions), QCborArray{QStringLiteral("pdf"), QStringLiteral("png")}}};
  MethodResult r = callAndWait(
      ch::kFileSelector, fs::kOpenFiles,
      QCborMap{{QLatin1String(fs::kAcceptedTypeGroups), QCborArray{group}},
               {QLatin1String(ch::args::kInitialDirectory), QStringLiteral("/home/u/Documents")}});
  ASSERT_TRUE(r.isSuccess()) << qPrintable(r.toString());
  EXPECT_EQ(r.value().toArray(),
            (QCborArray{QStringLiteral("/a/b/c.pdf"), QStringLiteral("/a/d.pdf")}));
  EXPECT_EQ(log.folder, QStringLiteral("/home/u/Documents"));
  // The label is used as it stands, even with parentheses of its own, and the patterns follow in a
  // second pair: "pdf" becomes "*.pdf *.PDF", then "png" likewise.
  EXPECT_EQ(log.filter, QStringLiteral("open ([pdf, png]) (*.pdf *.PDF *.png *.PNG)"));
}

// Both fakes return empty results, which is how a cancelled dialog looks. Cancelling counts as
// success: several files give an empty list, a single folder gives null.
TEST(FileSelector, CancelledDialogsAnswerEmptyListOrNull) {
  namespace fs = ch::file_selector;
  DialogLog log;
  ViewController view;
  registerFileSelector(view.registrarForPlugin(kFileSelectorPlugin), fakeDialogs(log, {}, {}));
  MethodResult files = callAndWait(ch::kFileSelector, fs::kOpenFiles, QCborMap{});
  ASSERT_TRUE(files.isSuccess());
  // Checked on its own because toArray() also gives an empty array for a value that is no array,
  // such as null.
  EXPECT_TRUE(files.value().isArray());
  EXPECT_TRUE(files.value().toArray().isEmpty());
  MethodResult folder = callAndWait(ch::kFileSelector, fs::kGetDirectoryPath, QCborMap{});
  ASSERT_TRUE(folder.isSuccess());
  EXPECT_TRUE(folder.value().isNull());
  // Shows that the empty answers came from the dialogs and not from a handler that never opened
  // one.
  EXPECT_EQ(log.calls, 2);
}

// The chosen folder comes back as a plain text, and the initial directory has to reach the folder
// dialog just as it does the file dialog.
TEST(FileSelector, ChoosesOneFolderStartingInTheGivenOne) {
  DialogLog log;
  ViewController view;
  registerFileSelector(view.registrarForPlugin(kFileSelectorPlugin),
                       fakeDialogs(log, {}, QStringLiteral("/out")));
  MethodResult r = callAndWait(
      ch::kFileSelector, ch::file_selector::kGetDirectoryPath,
      QCborMap{{QLatin1String(ch::args::kInitialDirectory), QStringLiteral("/home/u")}});
  EXPECT_EQ(r.value().toString(), QStringLiteral("/out"));
  EXPECT_EQ(log.folder, QStringLiteral("/home/u"));
}

// Asked for no folder, every dialog starts in the user's documents folder,
// or the home without one; never in the folder the program was started from.
TEST(FileSelector, DialogsAskedForNoFolderStartAtTheDocumentsOrTheHome) {
  QTemporaryDir home;
  // Environment variables belong to the whole process, so the old values are kept and put back at
  // the end for the tests that follow.
  const QByteArray oldHome = qgetenv("HOME");
  const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("HOME", home.path().toUtf8());
  // No user-dirs file there: the documents folder is the home's "Documents".
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
  const QString documents = home.filePath(QStringLiteral("Documents"));
  namespace fs = ch::file_selector;
  struct Case {
    const char* name;
    bool withDocuments;
    QCborMap arguments;
    QString start;
  };
  // The order matters: the cases share one home, and the documents folder stays once it has been
  // made, so the case without it must come first.
  const Case cases[] = {
      {"no documents folder", false, {}, home.path()},
      {"a documents folder", true, {}, documents},
      {"a folder asked for",
       true,
       {{QLatin1String(ch::args::kInitialDirectory), QStringLiteral("/out")}},
       QStringLiteral("/out")},
  };
  for (const Case& c : cases) {
    if (c.withDocuments) QDir().mkpath(documents);
    // Declared before the view, so it is destroyed after it and the fake dialogs never hold a dead
    // reference.
    DialogLog log;
    ViewController view;
    registerFileSelector(view.registrarForPlugin(kFileSelectorPlugin), fakeDialogs(log, {}, {}));
    callAndWait(ch::kFileSelector, fs::kGetDirectoryPath, c.arguments);
    EXPECT_EQ(log.folder, c.start) << c.name;
    callAndWait(ch::kFileSelector, fs::kOpenFiles, c.arguments);
    EXPECT_EQ(log.folder, c.start) << c.name;
    // The second dialog is expected to log the same folder as the first, so a folder left over
    // from the first would look right; the count proves that both ran.
    EXPECT_EQ(log.calls, 2) << c.name;
  }
  qputenv("HOME", oldHome);
  // A null array means the variable was not set at all, which differs from set but empty, so it is
  // removed instead of being set to nothing.
  if (oldConfig.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", oldConfig);
  }
}

// The fake returns two files both times, whatever was asked. The first call does not mention
// several files and must get one; the second allows them and must get both.
TEST(FilePicker, KeepsOneFileUnlessSeveralAreAllowed) {
  DialogLog log;
  ViewController view;
  registerFilePicker(view.registrarForPlugin(kFilePickerPlugin),
                     fakeDialogs(log, {QStringLiteral("/x.pdf"), QStringLiteral("/y.pdf")}, {}));
  QCborMap one{{QStringLiteral("extensions"), QCborArray{QStringLiteral("pdf")}}};
  EXPECT_EQ(callAndWait(ch::kFilePicker, ch::file_picker::kPickFiles, one).value().toArray().size(),
            1);
  // The picker passes no label, so the patterns appear twice: once as the name and once in the
  // parentheses.
  EXPECT_EQ(log.filter, QStringLiteral("*.pdf *.PDF (*.pdf *.PDF)"));
  QCborMap many = one;
  many.insert(QStringLiteral("allowMultiple"), true);
  EXPECT_EQ(
      callAndWait(ch::kFilePicker, ch::file_picker::kPickFiles, many).value().toArray().size(), 2);
}

// The folder's name looks like an option and holds a semicolon and a space. Splitting it, or
// passing it through a shell, would show up as a different argument list.
TEST(FolderOpener, RunsTheOpenerWithTheFolderAsOneArgument) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("-rf; echo x"));
  QString odd = dir.filePath(QStringLiteral("-rf; echo x"));
  QStringList programs;
  QList<QStringList> arguments;
  ViewController view;
  // This form of opener answers at once with a boolean; a later test uses the form that reports
  // through a callback.
  registerFolderOpener(view.registrarForPlugin(kFolderOpenerPlugin),
                       [&](const QString& program, const QStringList& args) {
                         programs << program;
                         arguments << args;
                         return true;
                       });
  QCborMap call{{QLatin1String(ch::args::kPath), odd}};
  MethodResult r = callAndWait(ch::kFolderOpener, ch::folder_opener::kOpenFolder, call);
  ASSERT_TRUE(r.isSuccess()) << qPrintable(r.toString());
  EXPECT_EQ(programs, QStringList{folderOpenerProgram()});
  // value(0) gives an empty list if no program was run, so the comparison fails cleanly where an
  // index would be out of range.
  EXPECT_EQ(arguments.value(0), QStringList{odd});

  // A folder named like an option, given relative, is handed over absolute.
  QString before = QDir::currentPath();
  QDir::setCurrent(dir.path());
  r = callAndWait(ch::kFolderOpener, ch::folder_opener::kOpenFolder,
                  QCborMap{{QLatin1String(ch::args::kPath), QStringLiteral("-rf; echo x")}});
  // The working directory is shared by the whole process, so it is restored before the assertion
  // below, which can leave the test early.
  QDir::setCurrent(before);
  ASSERT_TRUE(r.isSuccess());
  // The relative name must have been resolved against the working directory of that moment, giving
  // the same absolute path as in the first call.
  EXPECT_EQ(arguments.value(1), QStringList{odd});
}

// The opener's own end decides, however long it takes: one that gives up
// after more than 3 s is reported all the same. The details carry the reason
// for the application to word.
TEST(FolderOpener, SaysSoWhenNoProgramOpensTheFolder) {
  QTemporaryDir dir;
  const QString slow = dir.filePath(QStringLiteral("slow-opener"));
  {
    // The block closes the file, so the script's text is written out before anything tries to run
    // it.
    QFile script(slow);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 4\nexit 3\n");
  }
  // The shell has to read the script as well as the system execute it, so the owner gets both
  // rights.
  QFile::setPermissions(slow, QFile::ReadOwner | QFile::ExeOwner);
  namespace fo = ch::folder_opener;
  struct Case {
    QString opener;
    QString failure;  // empty: opened
    QString reason;
    int status;
  };
  // The expected messages name this program even though another one is run: the test swaps the
  // program inside the runner, where the plug-in does not see it.
  const QString program = folderOpenerProgram();
  // Covers a clean end, a quick failure with status 1, a failure with status 3 after four seconds,
  // and a program that cannot be started. The last has no exit status, so its 0 is a filler that
  // is not compared.
  const QList<Case> cases = {
      {QStringLiteral("true"), {}, {}, 0},
      {QStringLiteral("false"),
       QStringLiteral("no program opened it (%1 ended with status 1)").arg(program),
       QLatin1String(fo::kFailed), 1},
      {slow, QStringLiteral("no program opened it (%1 ended with status 3)").arg(program),
       QLatin1String(fo::kFailed), 3},
      {QStringLiteral("/nonexistent/opener"), QStringLiteral("could not start %1").arg(program),
       QLatin1String(fo::kNotStarted), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opener.toStdString());
    ViewController view;
    registerFolderOpener(view.registrarForPlugin(kFolderOpenerPlugin),
                         [&](const QString&, const QStringList& arguments,
                             std::function<void(const ProgramEnd&)> done) {
                           // Ignores the program asked for and runs the case's own through the
                           // real runner, so actual process ends are tested. The callback is moved
                           // on and reports when that process is done.
                           watchedProgramRunner()(c.opener, arguments, std::move(done));
                         });
    MethodResult r = callAndWait(ch::kFolderOpener, fo::kOpenFolder,
                                 QCborMap{{QLatin1String(ch::args::kPath), dir.path()}}, 60000);
    if (c.failure.isEmpty()) {
      EXPECT_TRUE(r.isSuccess()) << qPrintable(r.toString());
      continue;
    }
    // Starting and ending badly share one error code; the reason in the details tells them apart.
    EXPECT_EQ(r.errorCode(), QLatin1String(fo::kOpenFailed));
    EXPECT_EQ(r.errorMessage(), c.failure);
    const QCborMap details = r.errorDetails().toMap();
    EXPECT_EQ(details.value(QLatin1String(fo::kReason)).toString(), c.reason);
    EXPECT_EQ(details.value(QLatin1String(fo::kProgram)).toString(), program);
    // The status is compared just for programs that ran and failed.
    if (c.reason == QLatin1String(fo::kFailed)) {
      EXPECT_EQ(details.value(QLatin1String(fo::kStatus)).toInteger(), c.status);
    }
  }
}

// Tries an empty path, a missing one and a path that is not a folder. The opener would report
// success if it were called, so an error reply together with a count of zero shows that the
// refusal came before any start.
TEST(FolderOpener, RefusesWhatIsNotAFolder) {
  QTemporaryDir dir;
  int started = 0;
  ViewController view;
  registerFolderOpener(view.registrarForPlugin(kFolderOpenerPlugin),
                       [&](const QString&, const QStringList&) { return ++started > 0; });
  for (const QString& path :
       {QString(), dir.filePath(QStringLiteral("missing")), QStringLiteral("/etc/hostname")}) {
    MethodResult r = callAndWait(ch::kFolderOpener, ch::folder_opener::kOpenFolder,
                                 QCborMap{{QLatin1String(ch::args::kPath), path}});
    EXPECT_EQ(r.errorCode(), QStringLiteral("open_failed")) << qPrintable(path);
  }
  EXPECT_EQ(started, 0);
}

// Mixes refused and accepted addresses, then looks at what reached the desktop. Asking whether an
// address can be launched must not open it, so the mail address passes the check and is still
// missing from the list.
TEST(UrlLauncher, HandsValidUrlsToTheDesktop) {
  QList<QUrl> opened;
  ViewController view;
  registerUrlLauncher(view.registrarForPlugin(kUrlLauncherPlugin), [&](const QUrl& url) {
    opened << url;
    return true;
  });
  namespace u = ch::url_launcher;
  auto url = [](const char* text) {
    return QCborMap{{QLatin1String(ch::args::kUrl), QLatin1String(text)}};
  };
  // The bracket opens an IPv6 host and is never closed, so QUrl finds the address invalid;
  // launching it answers false and hands nothing on.
  EXPECT_FALSE(callAndWait(ch::kUrlLauncher, u::kLaunch, url("http://[bad")).value().toBool());
  EXPECT_TRUE(
      callAndWait(ch::kUrlLauncher, u::kCanLaunch, url("mailto:x@example.org")).value().toBool());
  EXPECT_FALSE(callAndWait(ch::kUrlLauncher, u::kCanLaunch, url("no scheme")).value().toBool());
  EXPECT_TRUE(
      callAndWait(ch::kUrlLauncher, u::kLaunch, url("https://example.org/")).value().toBool());
  // An assertion that stops the test, because the next line reads the first element.
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/")));
}

TEST(OpenFile, OpensExistingFilesOnly) {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("a.pdf"));
  // Opening for writing creates an empty file; the temporary object closes it again at the end of
  // the statement.
  QFile(path).open(QIODevice::WriteOnly);
  QList<QUrl> opened;
  ViewController view;
  registerOpenFile(view.registrarForPlugin(kOpenFilePlugin), [&](const QUrl& url) {
    opened << url;
    return true;
  });
  // The outcome is read from the "type" entry of the reply, so a missing file is told by that text
  // and not by an error code.
  auto type = [](const QString& p) {
    return callAndWait(ch::kOpenFile, ch::open_file::kOpenFile,
                       QCborMap{{QLatin1String(ch::args::kPath), p}})
        .value()
        .toMap()
        .value(QStringLiteral("type"))
        .toString();
  };
  EXPECT_EQ(type(path), QStringLiteral("done"));
  EXPECT_EQ(type(dir.filePath(QStringLiteral("b.pdf"))), QStringLiteral("fileNotFound"));
  // One entry proves that the missing file was never handed on, and the path must arrive as a
  // local-file URL.
  EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
}

// Three plug-ins share one view here, each on its own channel. Values that depend on the machine
// are compared with Qt's own answer or checked for being plausible.
TEST(InformationPlugins, DescribeTheDeviceTheScreenAndTheEngine) {
  ViewController view;
  registerDeviceInformation(view.registrarForPlugin(kDeviceInformationPlugin));
  registerScreenInformation(view.registrarForPlugin(kScreenInformationPlugin));
  registerEngineContext(view.registrarForPlugin(kEngineContextPlugin));

  QCborMap device = callAndWait(ch::kDeviceInfo, ch::device_info::kGetInfo).value().toMap();
  // This expectation ties the test to Linux.
  EXPECT_EQ(device.value(QStringLiteral("kernelType")).toString(), QStringLiteral("linux"));
  QCborMap screen =
      callAndWait(ch::kScreenInfo, ch::screen_info::kGetPrimaryDisplay).value().toMap();
  // The real size depends on where the test runs, so any positive width will do. A missing entry
  // would convert to 0 and fail.
  EXPECT_GT(screen.value(QStringLiteral("width")).toInteger(), 0);
  EXPECT_EQ(callAndWait(ch::kScreenInfo, ch::screen_info::kGetAllDisplays).value().toArray().size(),
            QGuiApplication::screens().size());
  qint64 handle =
      callAndWait(ch::kEngineContext, ch::engine_context::kGetEngineHandle).value().toInteger();
  // Takes the handle full circle: the number sent over the channel must lead back to this very
  // view object.
  EXPECT_EQ(ViewController::forHandle(handle), &view);
}

// Uses a plug-in with many methods to show that an unknown name is answered as not implemented,
// which is distinct from an error and from no answer at all.
TEST(Plugins, UnknownMethodAnswersNotImplemented) {
  ViewController view;
  registerWindowManager(view.registrarForPlugin(kWindowManagerPlugin));
  EXPECT_TRUE(callAndWait(ch::kWindowManager, QStringLiteral("teleport")).isNotImplemented());
}

}  // namespace
}  // namespace platform_plugins
