/*
 * Tells watching views when they, or a widget above them, get a new parent. One event filter on
 * the application catches ParentChange and hands the moved object to notifyMoved(), which runs the
 * callback of each registered chain whose view lies at or below it. RVScopeWatch builds on this:
 * it connects and refreshes once at construction, and after a move it reconnects before it
 * refreshes.
 */
#include "pkg_state_management/rv_parent_chain.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <algorithm>
#include <exception>

#include "pkg_core/logging.h"

namespace pkg_state_management {
namespace {

// Holds bare pointers: the constructor adds each chain and the destructor must take it out again.
std::vector<RVParentChain*>& registry() {
  static std::vector<RVParentChain*> chains;
  return chains;
}

// One filter on the application sees every parent change; a filter on each
// ancestor of each view would sit in the path of every event those receive.
class ParentChangeFilter : public QObject {
 public:
  using QObject::QObject;

  static void ensureInstalled() {
    static QPointer<ParentChangeFilter> installed;
    QCoreApplication* app = QCoreApplication::instance();
    // The QPointer clears when the application deletes the filter, so a later application gets a
    // new one. With no application yet nothing is installed, and the next chain tries again.
    if (!app || (installed && installed->parent() == app)) return;
    installed = new ParentChangeFilter(app);
    app->installEventFilter(installed);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ParentChange) RVParentChain::notifyMoved(watched);
    // False lets the event go on to its receiver.
    return false;
  }
};

// An object counts as below itself, so moving the view itself matches too.
bool isAtOrBelow(const QObject* object, const QObject* top) {
  for (; object; object = object->parent()) {
    if (object == top) return true;
  }
  return false;
}

template <class F>
void logged(const char* logger, const char* what, F&& step) {
  try {
    step();
  } catch (const std::exception& e) {
    pkg_core::Logger(logger).severe(what, e.what());
  } catch (...) {
    pkg_core::Logger(logger).severe(what);
  }
}

}  // namespace

RVParentChain::RVParentChain(QObject* owner, const QWidget* view, std::function<void()> onMoved)
    : QObject(owner), view_(view), onMoved_(std::move(onMoved)) {
  ParentChangeFilter::ensureInstalled();
  registry().push_back(this);
}

RVParentChain::~RVParentChain() {
  auto& chains = registry();
  chains.erase(std::remove(chains.begin(), chains.end(), this), chains.end());
}

void RVParentChain::notifyMoved(const QObject* moved) {
  if (!moved || !moved->isWidgetType()) return;
  // Copied first: a refresh may build or delete watched widgets.
  std::vector<QPointer<RVParentChain>> below;
  for (RVParentChain* chain : registry()) {
    if (chain->view_ && isAtOrBelow(chain->view_, moved)) below.emplace_back(chain);
  }
  for (const auto& chain : below) {
    if (!chain) continue;
    // Copied, since the callback may delete the chain and with it the stored function.
    auto onMoved = chain->onMoved_;
    logged("RVParentChain", "A refresh after a move failed", [&] { onMoved(); });
  }
}

RVScopeWatch::RVScopeWatch(QWidget* view, Connect connect, std::function<void()> refresh,
                           const char* loggerName)
    : QObject(view),
      connect_(std::move(connect)),
      refresh_(std::move(refresh)),
      loggerName_(loggerName) {
  connections_ = connect_(view, this);
  new RVParentChain(this, view, [this] {
    reconnect();
    run();
  });
  // The first refresh reports to the caller, as building the view would.
  auto first = refresh_;
  first();
}

void RVScopeWatch::reconnect() {
  // Without this the view would still follow the place it left.
  for (const auto& connection : connections_) QObject::disconnect(connection);
  connections_ = connect_(parent(), this);
}

void RVScopeWatch::run() {
  // A copy, because the refresh may delete the view and this watch with it.
  auto refresh = refresh_;
  logged(loggerName_, "A refresh failed", [&] { refresh(); });
}

}  // namespace pkg_state_management
