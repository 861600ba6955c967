#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "pkg_state_management/rv_change_notifier.h"

namespace pkg_state_management {

// The declared name of a type without its namespaces ("RVDarkModeModel").
std::string rvTypeName(const std::type_info& type);

template <class T>
struct RVProvider;

// One entry of a provider scope with its type erased; made from an
// RVProvider<T>, so callers rarely name it.
struct RVProviderEntry {
  std::type_index type;
  std::string typeName;
  std::function<std::shared_ptr<void>(QWidget* context)> create;  // runs onCreated too
  std::function<RVChangeNotifier*(void* value)> asNotifier;       // null for other values
  std::function<void()> onDispose;
  bool dispose = true;

  template <class T>
  RVProviderEntry(RVProvider<T> provider);  // NOLINT: implicit on purpose
};

namespace detail {
// The nearest entry of `type` in the scopes at or above `context`.
struct Lookup {
  bool found = false;
  std::shared_ptr<void> value;
};
Lookup lookup(const QObject* context, std::type_index type);
}  // namespace detail

// Describes how one value of type T is made, owned and disposed by the
// RVMultiProvider it is given to, and finds provided values from any object
// of the widget tree below it:
//
//   RVProvider<Counter>{.create = [](QWidget*) { return std::make_shared<Counter>(); }}
//   Counter& counter = RVProvider<Counter>::of(this);
//
// Look-ups match T exactly (no base classes), walk QObject parents from the
// context upwards and take the nearest scope that provides T.
template <class T>
struct RVProvider {
  // Makes the value, once, when the scope is built. The context is the scope
  // widget, which already sees the providers listed before this one.
  std::function<std::shared_ptr<T>(QWidget* context)> create;
  std::function<void(T&)> onCreated = {};
  std::function<void()> onDispose = {};
  // When the scope goes: dispose a change-notifier value and call onDispose.
  bool dispose = true;

  // The common case: a new T made from `args` (copied) when the scope is built.
  //   RVProvider<BusyModel>::make(), RVProvider<RVBuildVersion>::make(version)
  template <class... Args>
  static RVProvider make(Args... args) {
    return RVProvider{.create = [args...](QWidget*) { return std::make_shared<T>(args...); }};
  }

  // Throws std::runtime_error "Provider <T> not found." when no scope above
  // provides T. Does not subscribe the caller to anything.
  static T& of(const QObject* context) {
    auto found = detail::lookup(context, typeid(T));
    if (!found.found || !found.value) {
      throw std::runtime_error("Provider " + rvTypeName(typeid(T)) + " not found.");
    }
    return *static_cast<T*>(found.value.get());
  }

  // The value, or nullptr when no scope above provides T.
  static T* maybeOf(const QObject* context) {
    return static_cast<T*>(detail::lookup(context, typeid(T)).value.get());
  }

  // The value shared with the scope, so it outlives the scope while held.
  static std::shared_ptr<T> sharedOf(const QObject* context) {
    return std::static_pointer_cast<T>(detail::lookup(context, typeid(T)).value);
  }
};

template <class T>
RVProviderEntry::RVProviderEntry(RVProvider<T> p)
    : type(typeid(T)),
      typeName(rvTypeName(typeid(T))),
      create([create = std::move(p.create), onCreated = std::move(p.onCreated)](QWidget* context) {
        std::shared_ptr<T> value = create(context);
        if (onCreated && value) onCreated(*value);
        return std::shared_ptr<void>(std::move(value));
      }),
      asNotifier([](void* value) -> RVChangeNotifier* {
        if constexpr (std::is_base_of_v<RVChangeNotifier, T>) {
          return static_cast<T*>(value);
        } else if constexpr (std::is_polymorphic_v<T>) {
          // Provided as an interface: the object behind it may still be a model.
          return dynamic_cast<RVChangeNotifier*>(static_cast<T*>(value));
        } else {
          return nullptr;
        }
      }),
      onDispose(std::move(p.onDispose)),
      dispose(p.dispose) {}

}  // namespace pkg_state_management
