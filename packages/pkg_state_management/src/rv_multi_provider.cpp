/*
 * A widget that holds a list of provided values and serves them by type to itself and its
 * descendants. Values are created in list order, then the child is built; on destruction the child
 * widgets go first and the values are disposed in reverse. detail::lookup() climbs the QObject
 * parents and asks each scope through find(), so the nearest scope with the type wins.
 */
#include "pkg_state_management/rv_multi_provider.h"

#include <QVBoxLayout>
#include <exception>

#include "pkg_core/logging.h"

namespace pkg_state_management {
namespace {
struct NullProvider {};
}  // namespace

RVMultiProvider::RVMultiProvider(std::vector<RVProviderEntry> providers, ChildBuilder child,
                                 QWidget* parent)
    : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (providers.empty()) {
    providers.emplace_back(RVProvider<NullProvider>{
        .create = [](QWidget*) { return std::make_shared<NullProvider>(); }, .dispose = true});
  }
  values_.reserve(providers.size());
  try {
    for (auto& entry : providers) {
      // Appended only once made, so a create function sees the ones before it.
      auto value = entry.create(this);
      values_.push_back(Slot{std::move(entry), std::move(value)});
    }
  } catch (...) {
    // The destructor does not run when the constructor throws, so the values made so far are
    // disposed here, last first.
    for (auto it = values_.rbegin(); it != values_.rend(); ++it) disposeSlot(*it);
    throw;
  }
  if (child) setChild(child(this));
}

RVMultiProvider::~RVMultiProvider() {
  // Whatever listens to our values goes before the values do.
  delete child_;
  // A copy, because each delete changes children(). The layout is not a widget and is left to
  // QWidget.
  const QObjectList kids = children();
  for (QObject* object : kids) {
    if (object->isWidgetType()) delete object;
  }
  for (auto it = values_.rbegin(); it != values_.rend(); ++it) disposeSlot(*it);
}

void RVMultiProvider::setChild(QWidget* child) {
  // Setting the current child again must not delete it.
  if (child == child_) return;
  delete child_;
  child_ = child;
  if (child_) layout()->addWidget(child_);
}

detail::Lookup RVMultiProvider::find(std::type_index type) const {
  // Searched backwards, so of two entries with the same type the later one wins.
  for (auto it = values_.rbegin(); it != values_.rend(); ++it) {
    if (it->entry.type == type) return {true, it->value};
  }
  return {};
}

void RVMultiProvider::disposeSlot(Slot& slot) {
  // The flag governs both steps: without it neither dispose() nor onDispose runs.
  if (!slot.entry.dispose) return;
  if (slot.disposed) {
    pkg_core::Logger("RVProvider").severe("Already disposed");
    return;
  }
  slot.disposed = true;
  if (RVChangeNotifier* notifier = slot.value ? slot.entry.asNotifier(slot.value.get()) : nullptr) {
    try {
      notifier->dispose();
    } catch (const std::exception& e) {
      pkg_core::Logger("RVProvider")
          .severe("dispose of " + slot.entry.typeName + " threw", e.what());
    } catch (...) {
      pkg_core::Logger("RVProvider").severe("dispose of " + slot.entry.typeName + " threw");
    }
  }
  // Runs from the destructor too, where a throw would end the process.
  if (!slot.entry.onDispose) return;
  try {
    slot.entry.onDispose();
  } catch (const std::exception& e) {
    pkg_core::Logger("RVProvider")
        .severe("onDispose of " + slot.entry.typeName + " threw", e.what());
  } catch (...) {
    pkg_core::Logger("RVProvider").severe("onDispose of " + slot.entry.typeName + " threw");
  }
}

namespace detail {

Lookup lookup(const QObject* context, std::type_index type) {
  for (const QObject* object = context; object; object = object->parent()) {
    if (auto* scope = qobject_cast<const RVMultiProvider*>(object)) {
      Lookup found = scope->find(type);
      // found is kept apart from the value, so an entry holding null still ends the climb.
      if (found.found) return found;
    }
  }
  return {};
}

}  // namespace detail
}  // namespace pkg_state_management
