// The registry of local services: one instance per service (per formatter
// type for the JavaScript formatter), created on first use.
//
//   LocalServices::require({LocalService::pdfInfo});   // the process-wide registry
//
// require() checks every listed service in order and raises one
// LocalServiceNotPresentException with the joined install hints of all that
// are missing; other errors pass at once. A tool that cannot be started
// contributes its start error and its hint; a probe that times out counts as
// a missing tool.
//
// The runner shell checks off the UI thread with requireAsync(): the checks
// run on a pool thread (each probe with the probe timeout, killed after it),
// and `done` receives null on success or the raised exception, on the
// UI thread (dropped when `context`, a UI-thread object, is gone first). Services lock
// themselves, so UI-thread calls meanwhile are safe.
//
// Services of other packages (the SQL connector, LocalService::sqlQuery) are
// provided by their package before the first check that lists them; see
// pkg_sql_socket_connection::SqlQueryService::shared().
#pragma once

#include <array>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "pkg_local_services/abstract_service.h"
#include "pkg_local_services/brew_service.h"

class QObject;

namespace pkg_local_services {

class LocalServices {
 public:
  explicit LocalServices(ServiceSettings settings);
  ~LocalServices();
  LocalServices(const LocalServices&) = delete;
  LocalServices& operator=(const LocalServices&) = delete;

  // Process-wide registry with ServiceSettings::defaults().
  static LocalServices& shared();

  static bool require(const std::vector<LocalService>& services);
  static void requireAsync(std::vector<LocalService> services, QObject* context,
                           std::function<void(std::exception_ptr)> done);

  // require() on this registry.
  bool check(const std::vector<LocalService>& services);
  void checkAsync(std::vector<LocalService> services, QObject* context,
                  std::function<void(std::exception_ptr)> done);

  // Raises std::logic_error for a service of another package not provided yet.
  AbstractService& service(LocalService service);
  BrewService& brew();
  JavascriptFormatterService& javascriptFormatter(JsFormatterType type);

  using Factory = std::function<std::unique_ptr<AbstractService>(const ServiceSettings&)>;
  // Sets how `service` is made, unless it is made or provided already; answers
  // whether this factory was taken.
  bool provide(LocalService service, Factory factory);

  const ServiceSettings& settings() const { return settings_; }

  // The hints collected by require() (each followed by an empty line) as
  // they are raised: every distinct line once, at its first place.
  static std::string joinHints(std::string_view collected);

 private:
  ServiceSettings settings_;
  std::mutex mutex_;
  std::array<std::unique_ptr<AbstractService>, kLocalServiceCount> services_;
  std::array<Factory, kLocalServiceCount> factories_;
  std::map<JsFormatterType, std::unique_ptr<JavascriptFormatterService>> formatters_;
};

}  // namespace pkg_local_services
