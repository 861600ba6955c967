// Controls that take their texts as functions read them again when the
// language of their subtree changes.
#pragma once

#include <QWidget>
#include <functional>

#include "pkg_core_ui/rv_localizations.h"

namespace pkg_widgets::detail {

// Once `view` sits below a localisation scope, calls `rebuild` after every
// change of language. Call it when the view is shown; `watching` remembers
// that it is done.
inline void followLanguage(QWidget* view, bool& watching, std::function<void()> rebuild) {
  if (watching || pkg_core_ui::RVLocalizations::nearest(view) == nullptr) return;
  watching = true;
  pkg_core_ui::RVLocalizations::watch(view, std::move(rebuild));
}

}  // namespace pkg_widgets::detail
