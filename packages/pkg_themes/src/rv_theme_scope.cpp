#include "pkg_themes/rv_theme_scope.h"

#include "pkg_state_management/rv_parent_chain.h"

namespace pkg_themes {

RVThemeScope::RVThemeScope(QWidget* host) : QObject(host) {}

RVThemeScope* RVThemeScope::scopeOn(const QObject* object) {
  // A direct child of its host; a scan of the few children is cheaper than
  // bookkeeping that must survive the host's destruction.
  for (QObject* child : object->children()) {
    if (auto* scope = qobject_cast<RVThemeScope*>(child)) return scope;
  }
  return nullptr;
}

RVThemeScope* RVThemeScope::install(QWidget* host, RVThemeData data) {
  // Updated in place, so the widgets that watch it keep watching.
  if (RVThemeScope* existing = scopeOn(host)) {
    existing->setData(std::move(data));
    return existing;
  }
  auto* scope = new RVThemeScope(host);
  scope->data_ = std::make_shared<const RVThemeData>(std::move(data));
  return scope;
}

RVThemeScope* RVThemeScope::installOverride(QWidget* host, Override change) {
  if (RVThemeScope* existing = scopeOn(host)) {
    existing->setOverride(std::move(change));
    return existing;
  }
  auto* scope = new RVThemeScope(host);
  scope->change_ = std::move(change);
  return scope;
}

RVThemeScope* RVThemeScope::nearest(const QObject* context) {
  for (const QObject* object = context; object; object = object->parent()) {
    if (RVThemeScope* scope = scopeOn(object)) return scope;
  }
  return nullptr;
}

std::shared_ptr<const RVThemeData> RVThemeScope::of(const QObject* context) {
  if (RVThemeScope* scope = nearest(context)) return scope->resolve();
  static const auto fallback =
      std::make_shared<const RVThemeData>(defaultThemeData(RVBrightness::light));
  return fallback;
}

std::shared_ptr<const RVThemeData> RVThemeScope::resolve() const {
  if (data_) return data_;
  std::shared_ptr<const RVThemeData> outer = of(parent() ? parent()->parent() : nullptr);
  // Made again only when the theme above is another value than last time.
  if (cached_ && cachedOuter_.lock() == outer) return cached_;
  cached_ = std::make_shared<const RVThemeData>(change_ ? change_(*outer) : *outer);
  cachedOuter_ = outer;
  return cached_;
}

void RVThemeScope::setData(RVThemeData data) {
  change_ = nullptr;
  cached_.reset();
  data_ = std::make_shared<const RVThemeData>(std::move(data));
  emit changed();
}

void RVThemeScope::setOverride(Override change) {
  data_.reset();
  cached_.reset();
  change_ = std::move(change);
  emit changed();
}

void RVThemeScope::watch(QWidget* view, std::function<void()> refresh) {
  pkg_state_management::RVScopeWatch::watch<RVThemeScope>(view, std::move(refresh), "RVThemeScope");
}

}  // namespace pkg_themes
