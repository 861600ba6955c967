#pragma once

#include <QDir>
#include <QFuture>
#include <QString>
#include <optional>

namespace pkg_core_ui {

class RVDirectoryPickerResult {
 public:
  RVDirectoryPickerResult() = default;
  explicit RVDirectoryPickerResult(std::optional<QString> path) : path_(std::move(path)) {}
  // The one result of a cancelled dialog.
  static const RVDirectoryPickerResult& empty();

  const std::optional<QString>& path() const { return path_; }
  bool isEmpty() const { return !path_ || path_->isEmpty(); }
  bool isNotEmpty() const { return !isEmpty(); }
  // The chosen folder; an empty path stands for the working folder. Throws
  // std::logic_error on a result without a path (the cancelled one), so test
  // isNotEmpty first.
  QDir directory() const;

 private:
  std::optional<QString> path_;
};

// The platform's choose-folder dialog, through the file-selector channel.
// Failures are logged at SEVERE on "RVDirectoryPicker" and fail the future.
class RVDirectoryPicker {
 public:
  RVDirectoryPicker() = delete;
  static QFuture<RVDirectoryPickerResult> pick(const std::optional<QString>& initialDirectory = {});
};

}  // namespace pkg_core_ui
