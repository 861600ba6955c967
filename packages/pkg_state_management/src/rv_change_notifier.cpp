/*
 * Keeps an ordered list of shared listener entries and calls them in the order they were added. A
 * round iterates a copy of the list that shares its entries, so clearing an entry's active flag
 * takes effect even in a round already running. Once disposed, adding and notifying do nothing.
 */
#include "pkg_state_management/rv_change_notifier.h"

#include <algorithm>
#include <exception>

#include "pkg_core/logging.h"

namespace pkg_state_management {

RVChangeNotifier::ListenerId RVChangeNotifier::addListener(Listener listener) {
  if (disposed_) return 0;
  auto entry = std::make_shared<Entry>(Entry{nextId_++, std::move(listener)});
  listeners_.push_back(entry);
  return entry->id;
}

void RVChangeNotifier::removeListener(ListenerId id) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(),
                         [id](const auto& e) { return e->id == id; });
  // An unknown or already removed id is ignored, so a second removal does nothing.
  if (it == listeners_.end()) return;
  (*it)->active = false;
  listeners_.erase(it);
}

void RVChangeNotifier::notifyListeners() {
  if (disposed_ || listeners_.empty()) return;
  // A listener may add or remove listeners (or dispose us) while we iterate.
  const auto snapshot = listeners_;
  for (const auto& entry : snapshot) {
    if (!entry->active) continue;
    try {
      entry->listener();
    } catch (const std::exception& e) {
      pkg_core::Logger("RVChangeNotifier").severe("listener threw", e.what());
    } catch (...) {
      pkg_core::Logger("RVChangeNotifier").severe("listener threw");
    }
  }
}

void RVChangeNotifier::dispose() {
  if (disposed_) return;
  disposed_ = true;
  // A snapshot in notifyListeners() may still hold these entries; the flag stops it from calling
  // the rest.
  for (auto& entry : listeners_) entry->active = false;
  listeners_.clear();
}

}  // namespace pkg_state_management
