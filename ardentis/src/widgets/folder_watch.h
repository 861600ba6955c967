// Follows whether a folder is there, whatever happens on its way to it.
//
// A folder watch hears of the names made, removed and renamed inside the
// folders it watches, not of its own renaming. So every folder on the way is
// watched, from the root down to the followed folder's parent (as far as they
// exist): renaming or removing the followed folder, or any folder above it,
// is then a change inside a watched folder. After each change the way is
// looked at again, so the folder's return is seen however it comes back.
#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QFileSystemWatcher;

namespace ardentis {

class FolderWatch : public QObject {
  Q_OBJECT

 public:
  explicit FolderWatch(QObject* parent = nullptr);

  // The folder to follow from now on; none follows nothing. Following the
  // same folder again only looks again.
  void follow(const std::optional<QString>& folder);
  // Whether the followed folder is there, as last looked at.
  bool exists() const { return exists_; }

 signals:
  // The followed folder came or went.
  void existsChanged(bool exists);

 private:
  void look();

  QFileSystemWatcher* watcher_ = nullptr;
  std::optional<QString> folder_;
  bool exists_ = false;
};

}  // namespace ardentis
