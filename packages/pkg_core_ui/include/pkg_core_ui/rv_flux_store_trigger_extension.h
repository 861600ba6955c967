#pragma once

#include <utility>

#include "pkg_flux/rv_action.h"
#include "pkg_flux/rv_store.h"

namespace pkg_core_ui::RVFluxStoreTriggerExtension {

// Listens to `action` for the store's whole life: each payload goes to
// `handler`, then the store announces itself.
template <typename P, typename Handler>
void triggerOnActionV2(pkg_flux::RVStore& store, pkg_flux::RVAction<P>& action, Handler handler) {
  if constexpr (std::is_void_v<P>) {
    action.listen([&store, handler = std::move(handler)] {
      handler();
      store.trigger();
    });
  } else {
    action.listen([&store, handler = std::move(handler)](const P& payload) {
      handler(payload);
      store.trigger();
    });
  }
}

}  // namespace pkg_core_ui::RVFluxStoreTriggerExtension
