/*
 * Makes localized resources available to a widget tree. install() attaches one scope object to a
 * host widget, and lookups climb from any object through its parents to the nearest scope. The
 * scope asks its delegates for resources and keeps one result per type in loaded_. A new locale,
 * or delegates that differ, reloads this map and then emits changed(), so listeners find the new
 * resources in place. RVLocale replaces withdrawn codes on construction, so old and current
 * spellings give the same value.
 */
#include "pkg_core_ui/rv_localizations.h"

#include <exception>
#include <set>
#include <utility>

#include "pkg_state_management/rv_parent_chain.h"
#include "pkg_state_management/rv_provider.h"

namespace pkg_core_ui {
namespace {

// Withdrawn codes and their replacements (IANA language subtag registry).
QString currentLanguage(const QString& code) {
  static const std::map<QString, QString> replaced = {
      {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}};
  auto it = replaced.find(code);
  return it == replaced.end() ? code : it->second;
}

QString currentCountry(const QString& code) {
  static const std::map<QString, QString> replaced = {{"BU", "MM"}, {"DD", "DE"}, {"FX", "FR"},
                                                      {"TP", "TL"}, {"YD", "YE"}, {"ZR", "CD"}};
  auto it = replaced.find(code);
  return it == replaced.end() ? code : it->second;
}

}  // namespace

RVLocale::RVLocale(const QString& languageCode, const QString& countryCode)
    : language_(currentLanguage(languageCode)), country_(currentCountry(countryCode)) {}

// Accepts '-' or '_' as separator and keeps the first and last parts: "zh-Hant-TW" gives language
// "zh" and country "TW". Text without a separator is all language, so "iw" becomes "he" with an
// empty country.
RVLocale RVLocale::parse(const QString& text) {
  QString normal = text;
  normal.replace('-', '_');
  const qsizetype first = normal.indexOf('_');
  if (first < 0) return RVLocale(normal);
  return RVLocale(normal.left(first), normal.mid(normal.lastIndexOf('_') + 1));
}

QString RVLocale::toString() const {
  return country_.isEmpty() ? language_ : language_ + '_' + country_;
}

RVUnsupportedLocaleError::RVUnsupportedLocaleError(const std::string& textSet,
                                                   const RVLocale& locale)
    : std::runtime_error(textSet + ".delegate failed to load unsupported locale \"" +
                         locale.toString().toStdString() +
                         "\". This is likely an issue with the localizations generation tool. "
                         "Please report it with a small sample and the generator settings that "
                         "were used.") {}

RVLocalizations::RVLocalizations(QWidget* host, const RVLocale& locale,
                                 RVLocalizationsDelegates delegates)
    : QObject(host), locale_(locale), delegates_(std::move(delegates)) {
  load();
}

RVLocalizations* RVLocalizations::install(QWidget* host, const RVLocale& locale,
                                          RVLocalizationsDelegates delegates) {
  // Updated in place, so the widgets that watch it keep watching.
  if (RVLocalizations* scope = scopeOn(host)) {
    scope->update(locale, std::move(delegates));
    return scope;
  }
  // The host becomes the parent and owns the scope, so the caller must not delete the returned
  // pointer while the host may still do so.
  return new RVLocalizations(host, locale, std::move(delegates));
}

RVLocalizations* RVLocalizations::scopeOn(const QObject* object) {
  // The scope is a direct child of its host; the children being few, a scan
  // is cheaper than bookkeeping that must survive the host's destruction.
  for (QObject* child : object->children()) {
    if (auto* scope = qobject_cast<RVLocalizations*>(child)) return scope;
  }
  return nullptr;
}

RVLocalizations* RVLocalizations::nearest(const QObject* context) {
  // The search starts at the context itself, so a host finds its own scope. A null context skips
  // the loop and yields nullptr.
  for (const QObject* object = context; object; object = object->parent()) {
    if (RVLocalizations* scope = scopeOn(object)) return scope;
  }
  return nullptr;
}

void RVLocalizations::setLocale(const RVLocale& locale) {
  if (locale == locale_) return;
  locale_ = locale;
  load();
  emit changed();
}

void RVLocalizations::update(const RVLocale& locale, RVLocalizationsDelegates delegates) {
  // Delegates are compared by position, so swapping two of different types also reloads. The size
  // test comes first because the loop indexes both lists with the same i.
  bool reload = locale != locale_ || delegates.size() != delegates_.size();
  for (std::size_t i = 0; !reload && i < delegates.size(); ++i) {
    reload =
        delegates[i]->type() != delegates_[i]->type() || delegates[i]->shouldReload(*delegates_[i]);
  }
  locale_ = locale;
  // Stored even when nothing reloads: the new delegates serve the next load(), while the resources
  // in loaded_ stay as they are.
  delegates_ = std::move(delegates);
  if (!reload) return;
  load();
  emit changed();
}

void RVLocalizations::load() {
  std::map<std::type_index, std::shared_ptr<const void>> loaded;
  for (const RVLocalizationsDelegatePtr& delegate : delegates_) {
    // The first delegate that supports the locale wins for its type. If one of two delegates of
    // the same type rejects the locale, it leaves no entry and the other still gets its turn.
    if (!delegate || loaded.count(delegate->type()) || !delegate->isSupported(locale_)) continue;
    loaded.emplace(delegate->type(), delegate->loadErased(locale_));
  }
  // Replaced only after each load has succeeded, so an exception from a delegate leaves the
  // previous resources in loaded_.
  loaded_ = std::move(loaded);
}

RVLocale RVLocalizations::localeOf(const QObject* context) {
  if (RVLocalizations* scope = nearest(context)) return scope->locale();
  throw std::logic_error("No RVLocalizations found above the widget.");
}

void RVLocalizations::throwMissing(const std::type_info& type) {
  throw std::logic_error("No " + pkg_state_management::rvTypeName(type) +
                         " found: no delegate above the widget loaded it for its locale.");
}

void RVLocalizations::watch(QWidget* view, std::function<void()> refresh) {
  pkg_state_management::RVScopeWatch::watch<RVLocalizations>(view, std::move(refresh),
                                                             "RVLocalizations");
}

}  // namespace pkg_core_ui
