/*
 * Creates the services on first use, keeps one of each, and checks whether a list of them is
 * present. Services come from a registered factory or the built-in switch, except the formatters,
 * which have a map keyed by type; one mutex guards all these containers. A check asks each service
 * in turn and gathers the hints of the missing ones into a single exception. The static functions
 * do the same on one shared instance.
 */
#include "pkg_local_services/local_services.h"

#include <memory>
#include <stdexcept>

#include "background.h"

namespace pkg_local_services {
namespace {

// Returns null for the two services that are not built here; service() turns that into an
// exception unless a factory was registered.
std::unique_ptr<AbstractService> makeService(LocalService s, const ServiceSettings& st) {
  switch (s) {
    case LocalService::brew:
      return std::make_unique<BrewService>(st);
    case LocalService::cpuArchitecture:
      return std::make_unique<CpuArchitectureService>(st);
    case LocalService::crash:
      return std::make_unique<CrashService>(st);
    case LocalService::exif:
      return std::make_unique<ExifService>(st);
    case LocalService::fileToPreview:
      return std::make_unique<FileToPreviewService>(st);
    case LocalService::fileToThumbnail:
      return std::make_unique<FileToThumbnailService>(st);
    case LocalService::fontInfo:
      return std::make_unique<FontInfoService>(st);
    case LocalService::imageInfo:
      return std::make_unique<ImageInfoService>(st);
    case LocalService::imagesToMovie:
      return std::make_unique<ImagesToMovieService>(st);
    case LocalService::vellumMount:
      return std::make_unique<VellumMountService>(st);
    case LocalService::pdfCustomColors:
      return std::make_unique<PdfCustomColorsService>(st);
    case LocalService::pdfInfo:
      return std::make_unique<PdfInfoService>(st);
    case LocalService::pdfToJpg:
      return std::make_unique<PdfToJpgService>(st);
    case LocalService::pdfToPng:
      return std::make_unique<PdfToPngService>(st);
    case LocalService::pdfToText:
      return std::make_unique<PdfToTextService>(st);
    case LocalService::pdfSplit:
      return std::make_unique<PdfSplitService>(st);
    case LocalService::pngOptimize:
      return std::make_unique<PngOptimizeService>(st);
    case LocalService::removeBackground:
      return std::make_unique<RemoveBackgroundService>(st);
    case LocalService::spreadsheet:
      return std::make_unique<SpreadsheetService>(st);
    case LocalService::xmlValidator:
      return std::make_unique<XmlValidatorService>(st);
    case LocalService::javascriptFormatter:  // kept per formatter type
    case LocalService::sqlQuery:             // provided by its own package
      break;
  }
  return nullptr;
}

}  // namespace

LocalServices::LocalServices(ServiceSettings settings) : settings_(std::move(settings)) {
  // Services call the runner without testing it, so it must be set before the first one gets its
  // copy or reference of the settings.
  if (!settings_.runner) settings_.runner = std::make_shared<QtProcessRunner>();
}

LocalServices::~LocalServices() = default;

LocalServices& LocalServices::shared() {
  // Built on the first call; the language makes this initialization happen once even when threads
  // race.
  static LocalServices services(ServiceSettings::defaults());
  return services;
}

bool LocalServices::require(const std::vector<LocalService>& services) {
  return shared().check(services);
}

void LocalServices::requireAsync(std::vector<LocalService> services, QObject* context,
                                 std::function<void(std::exception_ptr)> done) {
  shared().checkAsync(std::move(services), context, std::move(done));
}

AbstractService& LocalServices::service(LocalService s) {
  // Handled before the lock, since javascriptFormatter takes the same mutex itself.
  if (s == LocalService::javascriptFormatter) return javascriptFormatter(JsFormatterType::astyle);
  std::lock_guard lock(mutex_);
  auto& slot = services_.at(static_cast<std::size_t>(s));
  if (!slot) {
    // The factory runs with mutex_ held, so it must not call back into this object for another
    // service.
    const Factory& factory = factories_.at(static_cast<std::size_t>(s));
    slot = factory ? factory(settings_) : makeService(s, settings_);
    // The slot stays empty here, so a factory provided afterwards can still fill it.
    if (!slot) throw std::logic_error(toString(s) + " is not provided by its package");
  }
  return *slot;
}

BrewService& LocalServices::brew() {
  // The cast is unchecked: a factory provided for brew must create a BrewService or a class
  // derived from it.
  return static_cast<BrewService&>(service(LocalService::brew));
}

JavascriptFormatterService& LocalServices::javascriptFormatter(JsFormatterType type) {
  std::lock_guard lock(mutex_);
  // The first request for a type inserts an empty slot. The formatter lives behind a pointer, so
  // the returned reference does not depend on where the map keeps its slot.
  auto& slot = formatters_[type];
  if (!slot) slot = std::make_unique<JavascriptFormatterService>(settings_, type);
  return *slot;
}

// The first factory wins. Once the service has been created or a factory is registered, the call
// changes nothing and returns false, so factories must be provided before first use.
bool LocalServices::provide(LocalService s, Factory factory) {
  std::lock_guard lock(mutex_);
  auto i = static_cast<std::size_t>(s);
  if (services_.at(i) || factories_.at(i)) return false;
  factories_[i] = std::move(factory);
  return true;
}

// Goes through the whole list before throwing, so that one message names everything to install.
// Exceptions other than the two caught here, such as the logic_error from service(), end the check
// at once.
bool LocalServices::check(const std::vector<LocalService>& services) {
  std::string collected;
  for (LocalService s : services) {
    try {
      // The answer itself is not looked at: false without a hint passes.
      (void)service(s).isPresent();
    } catch (const LocalServiceNotPresentException& e) {
      collected += e.message() + "\n\n";
    } catch (const ProcessTimeoutException&) {
      // A tool that hangs during its probe counts as missing and gets the same hint.
      collected += installHint(s, settings_.volumeFolder) + "\n\n";
    }
  }
  if (collected.empty()) return true;
  throw LocalServiceNotPresentException(joinHints(collected));
}

void LocalServices::checkAsync(std::vector<LocalService> services, QObject* context,
                               std::function<void(std::exception_ptr)> done) {
  // Carries the exception from the pool thread to the UI thread. It stays null when the check
  // passes, and done receives it either way.
  auto failure = std::make_shared<std::exception_ptr>();
  runInBackground(
      context,
      [this, services = std::move(services), failure](std::stop_token) {
        try {
          check(services);
        } catch (...) {
          *failure = std::current_exception();
        }
      },
      [failure, done = std::move(done)] { done(*failure); });
}

// Keeps the first copy of each line in order, blank lines included. "A\n\nB\n\nC\n\n" splits into
// A, blank, B, blank, C and two blanks; the result is "A\n\nB\nC". The views point into the
// argument, which must live until the join below is done.
std::string LocalServices::joinHints(std::string_view collected) {
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  while (true) {
    std::size_t lf = collected.find('\n', start);
    std::string_view line =
        collected.substr(start, lf == std::string_view::npos ? collected.npos : lf - start);
    bool seen = false;
    for (auto k : kept) seen = seen || k == line;
    if (!seen) kept.push_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  std::string joined;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i) joined += '\n';
    joined += kept[i];
  }
  return joined;
}

}  // namespace pkg_local_services
