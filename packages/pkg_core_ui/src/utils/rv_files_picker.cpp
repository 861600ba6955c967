#include "pkg_core_ui/rv_files_picker.h"

#include <QCborArray>
#include <QCborMap>
#include <QLocale>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "pkg_core/exception_text.h"
#include "pkg_core/logging.h"
#include "platform_engine/channels.h"
#include "utils/rv_channel_call.h"

namespace pkg_core_ui {

namespace ch = platform_engine::channels;

QStringList RVFilesPickerResult::paths() const {
  QStringList list;
  for (const RVPlatformFile& file : files) {
    if (!file.path) throw std::logic_error("RVFilesPickerResult.paths: a file has no path");
    list << *file.path;
  }
  return list;
}

QString RVFilesPicker::filterLabel(const QStringList& extensions) {
  // In the language the application chose (it sets Qt's default locale).
  const QString kinds = extensions.join(QLatin1Char('/')).toUpper();
  if (QLocale().language() == QLocale::Dutch) return kinds + QStringLiteral("-bestanden");
  return kinds + QStringLiteral(" files");
}

QFuture<RVFilesPickerResult> RVFilesPicker::pick(const QStringList& extensions,
                                                 const std::optional<QString>& initialDirectory) {
  const pkg_core::Logger log("RVFilesPicker");
  log.info("RVFilesPicker.pick()");
  QCborMap group{{ch::file_selector::kLabel, filterLabel(extensions)},
                 {ch::file_selector::kExtensions, QCborArray::fromStringList(extensions)}};
  QCborMap arguments{{ch::file_selector::kAcceptedTypeGroups, QCborArray{group}}};
  if (initialDirectory) arguments.insert(QString(ch::args::kInitialDirectory), *initialDirectory);

  return detail::callChannel<RVFilesPickerResult>(
      ch::kFileSelector, ch::file_selector::kOpenFiles, arguments,
      [](const QCborValue& value) {
        RVFilesPickerResult result;
        for (const QCborValue& entry : value.toArray()) {
          const QString path = entry.toString();
          RVPlatformFile file;
          file.path = path;
          file.name = path.section(QLatin1Char('/'), -1);
          // Only a regular file has a size to ask for: a pipe, a device, a
          // folder, a file gone since the dialog listed it or a dangling link
          // is left for the caller to refuse with its reason, and the others
          // are still taken.
          const std::filesystem::path fsPath(path.toStdString());
          std::error_code error;
          const std::filesystem::file_status status = std::filesystem::status(fsPath, error);
          if (!error && std::filesystem::is_regular_file(status)) {
            const std::uintmax_t size = std::filesystem::file_size(fsPath, error);
            if (!error) file.size = static_cast<std::int64_t>(size);
          }
          file.readStream = RVByteStream::fromFile(path);
          result.files.push_back(std::move(file));
        }
        return result;
      },
      [log](std::exception_ptr error) {
        const std::string text = pkg_core::describe(error);
        log.severe("RVFilesPicker.pick() error: " + text, text);
      });
}

}  // namespace pkg_core_ui
