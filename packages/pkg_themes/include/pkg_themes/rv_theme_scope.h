// The theme a widget subtree is drawn with. A scope lives as a child object
// of its host widget; look-ups walk a widget's parents to the nearest host.
//
//   root view:  RVThemeScope::install(root, model.light());  // and applyTheme(root, ...)
//   app bar:    RVThemeScope::installOverride(action, [](RVThemeData outer) {
//                 outer.extensions = {std::make_shared<RVButtonThemeExtension>(...)};
//                 return outer; });
//   a control:  auto theme = RVThemeScope::of(this);
//               auto button = RVThemeScope::extensionOf<RVButtonThemeExtension>(this);
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>

#include "pkg_themes/rv_theme_data.h"

namespace pkg_themes {

class RVThemeScope : public QObject {
  Q_OBJECT

 public:
  using Override = std::function<RVThemeData(RVThemeData outer)>;

  // Serves `data` to `host` and everything below it; a scope already on
  // `host` takes the new theme in place (its watchers are told).
  static RVThemeScope* install(QWidget* host, RVThemeData data);
  // Serves the theme of the scopes above `host`, changed by `change`; it
  // follows when those change.
  static RVThemeScope* installOverride(QWidget* host, Override change);
  // The scope on `context` or its nearest ancestor, or nullptr.
  static RVThemeScope* nearest(const QObject* context);

  // The theme of the nearest scope; the toolkit's default light theme data
  // when there is none.
  static std::shared_ptr<const RVThemeData> of(const QObject* context);
  // The nearest theme's extension of class T, or nullptr; kept alive by the pointer.
  template <class T>
  static std::shared_ptr<const T> extensionOf(const QObject* context) {
    std::shared_ptr<const RVThemeData> data = of(context);
    const T* found = data->extension<T>();
    return found ? std::shared_ptr<const T>(data, found) : nullptr;
  }

  // Replaces the theme (or the override) and tells the watchers of this scope
  // and of the scopes below it.
  void setData(RVThemeData data);
  void setOverride(Override change);

  // Runs `refresh` now and after every change of the scopes at and above
  // `view`. When `view` or a widget above it is moved, the scopes are found
  // again on its new parents and `refresh` runs. The watch ends with `view`;
  // a refresh that throws later is logged.
  static void watch(QWidget* view, std::function<void()> refresh);

 signals:
  void changed();

 private:
  explicit RVThemeScope(QWidget* host);
  static RVThemeScope* scopeOn(const QObject* object);
  std::shared_ptr<const RVThemeData> resolve() const;

  std::shared_ptr<const RVThemeData> data_;  // set for a plain scope
  Override change_;                          // set for an override
  mutable std::weak_ptr<const RVThemeData> cachedOuter_;
  mutable std::shared_ptr<const RVThemeData> cached_;
};

}  // namespace pkg_themes
