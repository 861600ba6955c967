/*
 * Sets up log output and builds the line that heads a log. initLogging() sets the root level and
 * sends records, except those of skipped loggers, to debugPrint. The short logHeader() collects
 * user, host and system and leaves the text to the longer one, whose result depends only on its
 * arguments.
 */
#include "pkg_simple_runner/run_logging.h"

#include <QString>
#include <QSysInfo>
#include <algorithm>

#include "pkg_core/debug_print.h"
#include "pkg_core/logging.h"
#include "pkg_core_ui/platform_util.h"

namespace pkg_simple_runner {

// Names are compared whole; initLogging() drops a matching record before it is formatted.
const std::vector<std::string>& skippedLoggers() {
  static const std::vector<std::string> names{"RVLogViewer"};
  return names;
}

void initLogging() {
  pkg_core::setDebugPrintHook([](std::string_view) {});
  pkg_core::setRootLevel(pkg_core::Level::WARNING);
  pkg_core::setRecordSink([](const pkg_core::LogRecord& record) {
    const auto& skipped = skippedLoggers();
    if (std::find(skipped.begin(), skipped.end(), record.loggerName) != skipped.end()) return;
    pkg_core::debugPrint(pkg_core::formatLogRecord(record));
  });
}

// Gives the last word, ignoring blanks at the end: "Version 2.1 " and "2.1" both give "2.1", and a
// blank text gives the empty one.
std::string versionNumber(std::string_view versionText) {
  const auto end = versionText.find_last_not_of(' ');
  if (end == std::string_view::npos) return {};
  const auto trimmed = versionText.substr(0, end + 1);
  const auto blank = trimmed.find_last_of(' ');
  return std::string(blank == std::string_view::npos ? trimmed : trimmed.substr(blank + 1));
}

std::string logHeader(const pkg_core::RVBuildVersion& version,
                      const std::optional<std::string>& user, const std::string& host,
                      const std::string& system) {
  // For example "App/2.1/--@box (linux)" when the user is unknown.
  return version.name + "/" + versionNumber(version.version) + "/" + user.value_or("--") + "@" +
         host + " (" + system + ")";
}

std::string logHeader(const pkg_core::RVBuildVersion& version) {
  return logHeader(version, pkg_core_ui::PlatformUtil::username(),
                   QSysInfo::machineHostName().toStdString(), QSysInfo::kernelType().toStdString());
}

}  // namespace pkg_simple_runner
