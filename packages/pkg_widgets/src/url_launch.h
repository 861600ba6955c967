#pragma once

#include <QUrl>

namespace pkg_widgets {

// Hands `url` to the platform's URL launcher; a refusal is logged under `loggerName`.
void launchUrl(const QUrl& url, const char* loggerName);

}  // namespace pkg_widgets
