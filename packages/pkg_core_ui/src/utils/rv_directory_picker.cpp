/*
 * Asks the platform's file selector for a folder and delivers the choice through a future. An
 * answer that is not a string becomes the empty result, whose directory() throws, so callers must
 * tell the two apart first. Failures are logged before they reach the future.
 */
#include "pkg_core_ui/rv_directory_picker.h"

#include <QCborMap>
#include <stdexcept>

#include "pkg_core/exception_text.h"
#include "pkg_core/logging.h"
#include "platform_engine/channels.h"
#include "utils/rv_channel_call.h"

namespace pkg_core_ui {

namespace ch = platform_engine::channels;

const RVDirectoryPickerResult& RVDirectoryPickerResult::empty() {
  static const RVDirectoryPickerResult none;
  return none;
}

QDir RVDirectoryPickerResult::directory() const {
  if (!path_) throw std::logic_error("RVDirectoryPickerResult.directory: no folder was chosen");
  // A path that is present but empty counts as a choice and means the current directory.
  return QDir(path_->isEmpty() ? QStringLiteral(".") : *path_);
}

QFuture<RVDirectoryPickerResult> RVDirectoryPicker::pick(
    const std::optional<QString>& initialDirectory) {
  const pkg_core::Logger log("RVDirectoryPicker");
  log.info("RVDirectoryPicker.pick()");
  QCborMap arguments;
  // The argument is left out, not sent as null, when the caller names no folder.
  if (initialDirectory) arguments.insert(QString(ch::args::kInitialDirectory), *initialDirectory);
  return detail::callChannel<RVDirectoryPickerResult>(
      ch::kFileSelector, ch::file_selector::kGetDirectoryPath, arguments,
      [](const QCborValue& value) {
        if (!value.isString()) return RVDirectoryPickerResult::empty();
        return RVDirectoryPickerResult(value.toString());
      },
      [log](std::exception_ptr error) {
        const std::string text = pkg_core::describe(error);
        log.severe("RVDirectoryPicker.pick() error: " + text, text);
      });
}

}  // namespace pkg_core_ui
