/*
 * Hands every caller the same key, created on first use.
 */
#include "pkg_core_ui/navigator_key.h"

namespace pkg_core_ui {

RVNavigatorKey& navigatorKey() {
  static RVNavigatorKey key;
  return key;
}

}  // namespace pkg_core_ui
