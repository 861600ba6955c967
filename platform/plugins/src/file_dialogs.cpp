// File picker and file selector: the open-files and choose-folder dialogs.
#include "channel_plugin.h"
#include "platform_plugins/plugins.h"

#include <platform_engine/channels.h>

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform_plugins {

namespace ch = platform_engine::channels;

// Both Qt calls block until the user closes the dialog, and a cancelled one gives an empty list or
// string, which the handlers below rely on.
FileDialogs FileDialogs::native() {
  FileDialogs dialogs;
  dialogs.openFiles = [](QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, folder, filter);
  };
  dialogs.chooseFolder = [](QWidget* parent, const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, title, folder);
  };
  return dialogs;
}

namespace {

// "*.pdf *.PDF": the desktop's dialogs match case-sensitively, the user
// expects both spellings.
QString patterns(const QCborArray& extensions) {
  QStringList list;
  for (const QCborValue& e : extensions) {
    // Dots in front are dropped, so "pdf", ".pdf" and " .Pdf" all end as "*.pdf *.PDF".
    QString ext = e.toString().trimmed();
    while (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    // An entry that is not a text becomes an empty string here and is skipped, since "*." would
    // match no ordinary file.
    if (ext.isEmpty()) continue;
    list << QStringLiteral("*.") + ext.toLower() << QStringLiteral("*.") + ext.toUpper();
  }
  // An extension without letters gives the same pattern twice: "001" yields "*.001" in both
  // spellings.
  list.removeDuplicates();
  return list.join(QLatin1Char(' '));
}

// Builds one entry in Qt's "name (patterns)" form. Without extensions the pattern is "*", and
// without a label the patterns name themselves, so no label and no extensions gives "* (*)".
QString filterText(const QString& label, const QCborArray& extensions) {
  QString p = patterns(extensions);
  if (p.isEmpty()) p = QStringLiteral("*");
  return (label.isEmpty() ? p : label) + QStringLiteral(" (") + p + QStringLiteral(")");
}

QCborArray toArray(const QStringList& paths) {
  QCborArray list;
  for (const QString& p : paths) list.append(p);
  return list;
}

// Where a dialog starts: the folder asked for, else the user's documents
// folder, else the home; never the folder the program was started from.
QString startFolder(const MethodCall& call) {
  const QString asked = optionalText(call, ch::args::kInitialDirectory);
  if (!asked.isEmpty()) return asked;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Qt can name a documents folder that does not exist, hence the check on disk before it is used.
  return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// The handler keeps titleKey as a bare pointer, so callers must pass a string that outlives the
// plug-in, as the channel constants do.
void addChooseFolder(ChannelPlugin* plugin, const FileDialogs& dialogs, const char* method,
                     const char* titleKey) {
  plugin->on(method, [plugin, dialogs, titleKey](const MethodCall& call, Reply reply) {
    QString folder = dialogs.chooseFolder(
        plugin->view().window(), optionalText(call, QLatin1String(titleKey)), startFolder(call));
    // Null means cancelled, so the application need not treat an empty path as a special case.
    reply.success(folder.isEmpty() ? QCborValue(nullptr) : QCborValue(folder));
  });
}

}  // namespace

void registerFileSelector(std::shared_ptr<Registrar> registrar, FileDialogs dialogs) {
  if (!registrar) return;
  namespace fs = ch::file_selector;
  auto* plugin = new ChannelPlugin(std::move(registrar), ch::kFileSelector);
  plugin->on(fs::kOpenFiles, [plugin, dialogs](const MethodCall& call, Reply reply) {
    QStringList filters;
    // A missing or mistyped argument converts to an empty array: no filter entries are made and
    // the dialog gets an empty filter string.
    for (const QCborValue& group : call.argument(fs::kAcceptedTypeGroups).toArray()) {
      QCborMap g = group.toMap();
      filters << filterText(g.value(QLatin1String(fs::kLabel)).toString(),
                            g.value(QLatin1String(fs::kExtensions)).toArray());
    }
    // Qt separates filter entries with ";;", one entry for each group. The confirm-button text
    // serves as the dialog's title.
    QStringList paths =
        dialogs.openFiles(plugin->view().window(), optionalText(call, fs::kConfirmButtonText),
                          startFolder(call), filters.join(QStringLiteral(";;")));
    reply.success(toArray(paths));
  });
  addChooseFolder(plugin, dialogs, fs::kGetDirectoryPath, fs::kConfirmButtonText);
}

void registerFilePicker(std::shared_ptr<Registrar> registrar, FileDialogs dialogs) {
  if (!registrar) return;
  namespace fp = ch::file_picker;
  auto* plugin = new ChannelPlugin(std::move(registrar), ch::kFilePicker);
  plugin->on(fp::kPickFiles, [plugin, dialogs](const MethodCall& call, Reply reply) {
    // No label is passed, so the patterns double as the visible name of the filter.
    QString filter = filterText({}, call.argument(QStringLiteral("extensions")).toArray());
    QStringList paths = dialogs.openFiles(
        plugin->view().window(), optionalText(call, ch::args::kTitle), startFolder(call), filter);
    // The same dialog function serves both modes and may return several paths; unless the call
    // allows that with a true boolean, the first one is kept.
    if (!call.argument(QStringLiteral("allowMultiple")).toBool(false) && paths.size() > 1)
      paths = paths.mid(0, 1);
    reply.success(toArray(paths));
  });
  addChooseFolder(plugin, dialogs, fp::kGetDirectoryPath, ch::args::kTitle);
}

}  // namespace platform_plugins
