/*
 * Turns a failed folder-opener answer into one text for the user: the reason in the answer's
 * details picks a translated sentence, and anything else falls through to the answer's own words.
 */
#include "widgets/folder_opener_reason.h"

#include <QCborMap>

#include "platform_engine/channels.h"

namespace ardentis {

std::string folderOpenerReason(const KorvoVantorText& texts,
                               const platform_engine::MethodResult& answer) {
  namespace fo = platform_engine::channels::folder_opener;
  // Details that are no map, or lack a key, convert to defaults instead of failing; a missing
  // status reads as 0.
  const QCborMap details = answer.errorDetails().toMap();
  const QString reason = details.value(QLatin1String(fo::kReason)).toString();
  const std::string program = details.value(QLatin1String(fo::kProgram)).toString().toStdString();
  if (reason == QLatin1String(fo::kNotStarted)) return texts.openerNotStarted(program);
  if (reason == QLatin1String(fo::kFailed)) {
    return texts.openerFailed(
        program, static_cast<int>(details.value(QLatin1String(fo::kStatus)).toInteger()));
  }
  if (reason == QLatin1String(fo::kCrashed)) return texts.openerCrashed(program);
  // Checked just before the press was passed on: it went since.
  if (reason == QLatin1String(fo::kNotAFolder)) return texts.noLongerExists();
  // The error code stands in only when the message is empty.
  const QString why = answer.errorMessage().isEmpty() ? answer.errorCode() : answer.errorMessage();
  return why.toStdString();
}

}  // namespace ardentis
