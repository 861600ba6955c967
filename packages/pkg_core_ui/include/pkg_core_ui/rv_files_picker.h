#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "pkg_core_ui/rv_platform_file.h"

namespace pkg_core_ui {

struct RVFilesPickerResult {
  std::vector<RVPlatformFile> files;  // in the dialog's order; empty when cancelled

  bool isEmpty() const { return files.empty(); }
  // Every file's path; throws std::logic_error for a file without one.
  QStringList paths() const;
};

// The platform's open dialog for several files, through the file-selector
// channel. Failures are logged at SEVERE on "RVFilesPicker" and fail the future.
//
//   RVFilesPicker::pick({"pdf"}).then(this, [](const RVFilesPickerResult& r) {...});
class RVFilesPicker {
 public:
  RVFilesPicker() = delete;

  // Extensions without dots ("pdf"). Each chosen file gets its path, name and
  // size (asked from the file system) and a stream that reads it on listen.
  static QFuture<RVFilesPickerResult> pick(const QStringList& extensions,
                                           const std::optional<QString>& initialDirectory = {});
  // The dialog's one filter label in the language of Qt's default locale
  // (the application's): "PDF files", "PDF-bestanden"; the dialog adds the
  // patterns: "PDF files (*.pdf *.PDF)".
  static QString filterLabel(const QStringList& extensions);
};

}  // namespace pkg_core_ui
