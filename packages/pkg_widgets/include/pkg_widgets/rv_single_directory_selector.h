// A folder field: the chosen folder's path in a titled outline, the caller's
// trailing control, and a folder button that opens the platform's
// choose-folder dialog without blocking. The dialog starts at the shown
// folder, else at the one remembered under the cookie key, walking up to the
// nearest folder that exists; with neither, where the platform's dialog
// starts by itself. A choice is shown, remembered and handed to
// onSelected; a cancelled dialog changes nothing. While a dialog is open the
// field is drawn disabled and further presses do nothing.
//
// Needs an IApplication provider (pkg_state_management::RVProvider) above it.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

class QHBoxLayout;

namespace pkg_widgets {

class RVBorderContainer;
class RVDisabled;
class RVFilledButton;
class RVText;
class RVTooltip;

class RVSingleDirectorySelector : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    bool disabled = false;
    QString label;  // names the field
    QString hint;   // asks for a choice
    std::string cookieKey;
    std::function<void(const QString& path)> onSelected{};
    std::optional<QString> directory{};
    QWidget* trailing = nullptr;  // between the field and the folder button
  };

  explicit RVSingleDirectorySelector(Params params, QWidget* parent = nullptr);
  ~RVSingleDirectorySelector() override;

  // A given directory replaces the shown one; an absent one keeps it. A new
  // trailing control replaces the old one, which is deleted.
  void setParams(Params params);
  // Hides QWidget::setDisabled: the selector's own flag.
  void setDisabled(bool disabled);
  void setDirectory(const std::optional<QString>& directory);

  const QString& path() const { return path_; }
  const QString& resolvedPath() const { return resolvedPath_; }
  bool busy() const { return busy_; }

  // Starts a choice, as pressing the folder button does.
  void choose();

  // The resolved path of the nearest existing folder at or above `path`; the
  // walk ends at the root at the latest. Throws std::filesystem::filesystem_error
  // "Exists failed" when the system cannot tell whether a folder exists.
  static QString nearestExistingFolder(const QString& path);

  RVFilledButton* folderButton() const { return button_; }
  RVBorderContainer* field() const { return field_; }
  RVText* pathText() const { return text_; }
  RVTooltip* pathTooltip() const { return tooltip_; }
  RVDisabled* row() const { return row_; }

 private:
  void refresh();
  void startAt(const QString& start);
  void takeTrailing(QWidget* trailing);

  Params params_;
  QString path_;
  QString resolvedPath_;
  bool busy_ = false;

  RVDisabled* row_ = nullptr;
  RVBorderContainer* field_ = nullptr;
  RVText* text_ = nullptr;
  RVTooltip* tooltip_ = nullptr;
  RVFilledButton* button_ = nullptr;
  QPointer<QWidget> trailing_;
  QHBoxLayout* rowLayout_ = nullptr;
};

}  // namespace pkg_widgets
