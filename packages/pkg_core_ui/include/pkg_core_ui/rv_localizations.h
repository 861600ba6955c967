// The localisation layer: locales, text-set delegates and the scope that
// serves the current text sets to a widget subtree.
//
//   root view:  RVLocalizations::install(root, RVLocale("nl", "NL"), {PkgWidgetsText::delegate(),
//   ...}); a control:  const PkgWidgetsText& texts = RVLocalizations::of<PkgWidgetsText>(this);
//               RVLocalizations::watch(this, [this] { retranslate(); });
//   switching:  RVLocalizations::nearest(root)->setLocale(RVLocale("en", "US"));
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace pkg_core_ui {

// A language code with an optional country code. Deprecated language codes
// are read as their current ones ("iw" is "he"), so delegates compare the
// codes in use today.
class RVLocale {
 public:
  RVLocale() = default;
  explicit RVLocale(const QString& languageCode, const QString& countryCode = {});

  // "nl_NL", "en-US" or "en": the language before the first separator, the
  // country after the last one.
  static RVLocale parse(const QString& text);

  const QString& languageCode() const { return language_; }
  const QString& countryCode() const { return country_; }
  // "nl_NL"; only the language when there is no country ("nl").
  QString toString() const;

  friend bool operator==(const RVLocale&, const RVLocale&) = default;

 private:
  QString language_;
  QString country_;
};

// Thrown by a text-set lookup for a locale it has no texts for.
class RVUnsupportedLocaleError : public std::runtime_error {
 public:
  // "<textSet>.delegate failed to load unsupported locale "<locale>". ..."
  RVUnsupportedLocaleError(const std::string& textSet, const RVLocale& locale);
};

// Loads one kind of text set for a locale. Use RVLocalizationsDelegate<T>.
class RVLocalizationsDelegateBase {
 public:
  virtual ~RVLocalizationsDelegateBase() = default;
  // The text-set type this delegate loads; one delegate per type is used.
  virtual std::type_index type() const = 0;
  virtual bool isSupported(const RVLocale& locale) const = 0;
  virtual std::shared_ptr<const void> loadErased(const RVLocale& locale) const = 0;
  // Whether the text sets must be loaded again when this delegate replaces `old`
  // for the same locale.
  virtual bool shouldReload(const RVLocalizationsDelegateBase& old) const = 0;
};

template <class T>
class RVLocalizationsDelegate : public RVLocalizationsDelegateBase {
 public:
  std::type_index type() const final { return typeid(T); }
  // Loads synchronously: every text set of the system is compiled in.
  virtual std::shared_ptr<const T> load(const RVLocale& locale) const = 0;
  std::shared_ptr<const void> loadErased(const RVLocale& locale) const final {
    return load(locale);
  }
};

using RVLocalizationsDelegatePtr = std::shared_ptr<const RVLocalizationsDelegateBase>;
using RVLocalizationsDelegates = std::vector<RVLocalizationsDelegatePtr>;

// The current locale and text sets of a widget subtree. It lives as a child
// object of the host widget; look-ups from any widget walk its parents to the
// nearest host. For each text-set type the first delegate that supports the
// locale is used; a type no delegate supports is absent.
class RVLocalizations : public QObject {
  Q_OBJECT

 public:
  // Installs a scope on `host` and loads the text sets for `locale`; a scope
  // already on `host` is updated in place (see update()).
  static RVLocalizations* install(QWidget* host, const RVLocale& locale,
                                  RVLocalizationsDelegates delegates);
  // The scope of `context` or of its nearest ancestor that has one, or nullptr.
  static RVLocalizations* nearest(const QObject* context);

  const RVLocale& locale() const { return locale_; }
  const RVLocalizationsDelegates& delegates() const { return delegates_; }

  // Loads the text sets for the new locale and tells the watchers; the same
  // locale again does nothing.
  void setLocale(const RVLocale& locale);
  // Replaces the delegates; loads again when the locale changes, the set of
  // types changes or a new delegate's shouldReload(old) says so.
  void update(const RVLocale& locale, RVLocalizationsDelegates delegates);

  // The loaded text set of type T in this scope, or nullptr.
  template <class T>
  const T* find() const {
    auto it = loaded_.find(typeid(T));
    return it == loaded_.end() ? nullptr : static_cast<const T*>(it->second.get());
  }
  template <class T>
  std::shared_ptr<const T> findShared() const {
    auto it = loaded_.find(typeid(T));
    return it == loaded_.end() ? nullptr : std::static_pointer_cast<const T>(it->second);
  }

  // The nearest text set of type T; throws std::logic_error naming T when no
  // scope above `context` has one (a programming error).
  template <class T>
  static const T& of(const QObject* context) {
    const T* found = maybeOf<T>(context);
    if (!found) throwMissing(typeid(T));
    return *found;
  }
  // Like of(), nullptr instead of the error. Only the nearest scope counts,
  // so a subtree never mixes texts of two locales.
  template <class T>
  static const T* maybeOf(const QObject* context) {
    RVLocalizations* scope = nearest(context);
    return scope ? scope->find<T>() : nullptr;
  }
  // The locale of the nearest scope; throws std::logic_error without one.
  static RVLocale localeOf(const QObject* context);

  // Runs `refresh` now and again after every change of the scopes at and
  // above `view`. When `view` or a widget above it is moved, the scopes are
  // found again on its new parents and `refresh` runs. The watch ends with
  // `view`; a refresh that throws later is logged.
  static void watch(QWidget* view, std::function<void()> refresh);

 signals:
  void changed();

 private:
  RVLocalizations(QWidget* host, const RVLocale& locale, RVLocalizationsDelegates delegates);
  static RVLocalizations* scopeOn(const QObject* object);
  [[noreturn]] static void throwMissing(const std::type_info& type);
  void load();

  RVLocale locale_;
  RVLocalizationsDelegates delegates_;
  std::map<std::type_index, std::shared_ptr<const void>> loaded_;
};

}  // namespace pkg_core_ui
