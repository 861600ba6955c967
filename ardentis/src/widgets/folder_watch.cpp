#include "widgets/folder_watch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStringList>
#include <filesystem>
#include <system_error>

namespace ardentis {
namespace {

// The folders above `folder` that exist, from the root down.
QStringList wayTo(const QString& folder) {
  std::filesystem::path above = std::filesystem::path(folder.toStdString()).lexically_normal();
  if (!above.has_filename()) above = above.parent_path();  // a trailing "/"
  QStringList way;
  std::error_code error;
  while (above.has_relative_path()) {
    above = above.parent_path();
    if (std::filesystem::is_directory(above, error)) {
      way.prepend(QString::fromStdString(above.string()));
    }
  }
  // Above a missing folder only the existing ones can be watched; the
  // nearest of them hears of the next one's return.
  return way;
}

}  // namespace

FolderWatch::FolderWatch(QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)) {
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { look(); });
}

void FolderWatch::follow(const std::optional<QString>& folder) {
  folder_ = folder;
  look();
}

void FolderWatch::look() {
  const QStringList wanted = folder_ ? wayTo(*folder_) : QStringList();
  const QStringList watched = watcher_->directories();
  if (watched != wanted) {
    if (!watched.isEmpty()) watcher_->removePaths(watched);
    if (!wanted.isEmpty()) watcher_->addPaths(wanted);
  }
  const bool exists = folder_ && QFileInfo(*folder_).isDir();
  if (exists == exists_) return;
  exists_ = exists;
  emit existsChanged(exists);
}

}  // namespace ardentis
