/*
 * Turns a press of the Back key or the mouse's back button into a question put to the registered
 * callbacks, one after another until one returns true. The callback table is shared by the whole
 * process. Adding to an empty table installs the application-wide event filter, and the removal
 * that empties it takes the filter off. A press that a callback accepts is consumed; otherwise it
 * travels on as usual.
 */
#include "tp_feedback/back_button_interceptor.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <exception>
#include <limits>

#include "pkg_core/debug_print.h"

namespace tp_feedback {

BackButtonInterceptor& BackButtonInterceptor::instance() {
  static BackButtonInterceptor* self = new BackButtonInterceptor();  // lives for the process
  return *self;
}

void BackButtonInterceptor::add(const void* owner, Callback callback, std::optional<int> priority) {
  auto& self = instance();
  if (self.prioritizedCallbacks_.empty()) mount();
  // Without a priority the key is infinity, which no int reaches, so these callbacks never share a
  // list with prioritised ones.
  const double key = priority ? double(*priority) : std::numeric_limits<double>::infinity();
  self.prioritizedCallbacks_[key].push_back({owner, std::move(callback)});
}

// Takes out one entry per call, the first found for this owner; an owner added twice needs two
// calls.
void BackButtonInterceptor::remove(const void* owner) {
  auto& table = instance().prioritizedCallbacks_;
  for (auto it = table.begin(); it != table.end(); ++it) {
    auto& list = it->second;
    auto found = std::find_if(list.begin(), list.end(),
                              [owner](const Entry& e) { return e.owner == owner; });
    if (found != list.end()) {
      list.erase(found);
      // An emptied list must go too, because an empty table is the sign for mounting and
      // unmounting. The erase invalidates the iterator, hence the break.
      if (list.empty()) table.erase(it);
      break;
    }
  }
  if (table.empty()) unMount();
}

bool BackButtonInterceptor::didPopRoute() {
  // Asked over a snapshot: a callback that adds or removes callbacks while it
  // is asked cannot pull the table from under the loop.
  std::vector<Callback> snapshot;
  for (const auto& [key, list] : instance().prioritizedCallbacks_) {
    for (const Entry& e : list) snapshot.push_back(e.callback);
  }
  for (const Callback& callback : snapshot) {
    if (callback()) return true;
  }
  return false;
}

bool BackButtonInterceptor::isMounted() { return instance().mounted_; }

void BackButtonInterceptor::mount() {
  auto& self = instance();
  if (self.mounted_ || !QCoreApplication::instance()) return;
  QCoreApplication::instance()->installEventFilter(&self);
  self.mounted_ = true;
}

void BackButtonInterceptor::unMount() {
  auto& self = instance();
  self.prioritizedCallbacks_.clear();
  if (self.mounted_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->removeEventFilter(&self);
  }
  self.mounted_ = false;
}

bool BackButtonInterceptor::eventFilter(QObject* watched, QEvent* event) {
  // Only the window-level press counts, so a key travelling up through the
  // widgets is asked about once.
  if (!watched->isWindowType()) return false;
  bool back = false;
  if (event->type() == QEvent::KeyPress) {
    back = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Back;
  } else if (event->type() == QEvent::MouseButtonPress) {
    back = static_cast<QMouseEvent*>(event)->button() == Qt::BackButton;
  }
  if (!back) return false;
  try {
    return didPopRoute();
  } catch (const std::exception& e) {
    pkg_core::debugPrint(std::string("Back action failed: ") + e.what());
  } catch (...) {
    pkg_core::debugPrint("Back action failed");
  }
  // A throwing callback counts as not having handled the press, and the exception stays out of
  // Qt's event dispatch.
  return false;
}

}  // namespace tp_feedback
