/*
 * Sends a URL as text over the platform's launcher channel and logs a warning when the answer is
 * not a success.
 */
#include "url_launch.h"

#include <QCborMap>
#include <string>

#include "pkg_core/logging.h"
#include "platform_engine/channels.h"
#include "platform_engine/messenger.h"

namespace pkg_widgets {

void launchUrl(const QUrl& url, const char* loggerName) {
  namespace ch = platform_engine::channels;
  const QString text = url.toString(QUrl::FullyEncoded);
  // The callback holds its own copies of the text and the logger name, as it may run after the
  // arguments are gone.
  platform_engine::Messenger::instance().invokeMethod(
      ch::kUrlLauncher, ch::url_launcher::kLaunch, QCborMap{{QLatin1String(ch::args::kUrl), text}},
      [text, name = std::string(loggerName)](const platform_engine::MethodResult& result) {
        if (!result.isSuccess()) {
          pkg_core::Logger(name).warning("Opening " + text.toStdString() +
                                         " failed: " + result.toString().toStdString());
        }
      });
}

}  // namespace pkg_widgets
