/*
 * Finds external tools on disk and decides, per service, whether they are usable. A public call
 * takes the service's lock and hands over to the virtual checkPresence(), which looks up a path,
 * may run the tool to judge its version, and stores the path and the answer in the object. A
 * missing tool surfaces as an exception carrying the install hint, while an answer already stored
 * is returned without searching or running anything again.
 */
#include "pkg_local_services/abstract_service.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "pkg_core/rv_tracer_mixin.h"
#include "pkg_local_services/semantic_version.h"

namespace pkg_local_services {
namespace {

const pkg_core::Logger& probeLog() {
  static const pkg_core::Logger log("LocalServices");
  return log;
}

// Keeps the first occurrence of each folder, so the order of priority survives: {A, B} and {C, A}
// give {A, B, C}.
std::vector<std::string> concat(const std::vector<std::string>& a,
                                const std::vector<std::string>& b) {
  std::vector<std::string> all;
  for (const auto* list : {&a, &b})
    for (const auto& f : *list)
      if (std::find(all.begin(), all.end(), f) == all.end()) all.push_back(f);
  return all;
}

const SemanticVersion kMinimumMutool(1, 24, 0);

}  // namespace

ServiceSettings ServiceSettings::defaults() {
  ServiceSettings s;
  s.runner = std::make_shared<QtProcessRunner>();
  s.processSearchPath = searchPathFromEnvironment();
  return s;
}

bool AbstractService::isPresent() {
  // Held for the whole check, probes included, so presence() and commandPath() on another thread
  // wait until it ends.
  std::lock_guard lock(mutex_);
  return checkPresence();
}

std::optional<bool> AbstractService::presence() const {
  std::lock_guard lock(mutex_);
  return presence_;
}

std::string AbstractService::commandPath() const {
  std::lock_guard lock(mutex_);
  return commandPath_;
}

std::optional<std::string> AbstractService::serviceSearch(const std::string& name) const {
  return findExecutable(name, concat(settings_.serviceFolders, settings_.processSearchPath));
}

std::optional<std::string> AbstractService::processSearch(const std::string& name) const {
  return findExecutable(name, settings_.processSearchPath);
}

std::optional<std::string> AbstractService::processThenServiceSearch(
    const std::string& name) const {
  // A hit on PATH wins even when a service folder holds the same tool; serviceSearch() alone has
  // the opposite priority.
  if (auto p = processSearch(name)) return p;
  return serviceSearch(name);
}

bool AbstractService::fileExists(const std::string& path) {
  return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

ProcessResult AbstractService::probe(const std::string& program,
                                     const std::vector<std::string>& arguments,
                                     const std::string& hint) const {
  try {
    return settings_.runner->run(program, arguments, settings_.probeTimeout);
  } catch (const ProcessStartException& e) {
    probeLog().warning(e.what());
    throw LocalServiceNotPresentException(std::string(e.what()) + "\n" + hint);
  } catch (const ProcessTimeoutException& e) {
    probeLog().warning(e.what());
    throw;
  }
}

// The base class keeps a reference to the settings, so they must outlive the service.
ToolService::ToolService(const ServiceSettings& settings, LocalService service, std::string tool,
                         Search search)
    : AbstractService(settings), service_(service), tool_(std::move(tool)), search_(search) {}

std::optional<std::string> ToolService::lookUp(const std::string& name) const {
  return search_ == Search::service ? serviceSearch(name) : processThenServiceSearch(name);
}

bool ToolService::checkPresence() {
  if (presence_) return *presence_;
  // Stored before anything can throw: the first call for a missing tool raises the hint, and the
  // next one returns false quietly.
  presence_ = false;
  commandPath_ = lookUp(tool_).value_or("");
  if (commandPath_.empty()) throw LocalServiceNotPresentException(installHint(service_));
  presence_ = fileExists(commandPath_);
  return *presence_;
}

std::string ImageMagickService::switchToMagick(const std::string& path, const std::string& hint) {
  ProcessResult r;
  try {
    r = probe(path, {"--version"}, hint);
  } catch (const ProcessTimeoutException&) {
    // A converter that hangs on "--version" is no usable converter.
    throw LocalServiceNotPresentException(hint);
  }
  if (r.standardOutput.find("ImageMagick 7") == std::string::npos) return path;
  pkg_core::RVTracerMixin::error(log_, "[WARNING] ImageMagick 7 detected");
  // An empty result makes the caller's fileExists() false, so no exception is raised here.
  return serviceSearch("magick").value_or("");
}

bool ImageMagickService::checkPresence() {
  if (presence_) return *presence_;
  presence_ = false;
  commandPath_ = lookUp(tool_).value_or("");
  std::string hint = installHint(service_);
  if (commandPath_.empty()) throw LocalServiceNotPresentException(hint);
  // If this throws, commandPath_ still holds the path found above while presence_ is false, so a
  // non-empty path alone doesn't prove presence.
  commandPath_ = switchToMagick(commandPath_, hint);
  presence_ = fileExists(commandPath_);
  return *presence_;
}

std::string PreviewService::converterPath() const {
  std::lock_guard lock(mutex_);
  return converterPath_;
}

std::string PreviewService::checkedMutool(const std::string& path, const std::string& hint) {
  ProcessResult r;
  try {
    r = probe(path, {"draw", "-v"}, hint);
  } catch (const ProcessTimeoutException&) {
    return {};  // counts as missing; the converter may still serve
  }
  // The version may be on either stream, so both are searched. Turning line breaks into spaces
  // lets the marker match at a line's edge too.
  std::string text = r.standardOutput + r.standardError;
  std::replace(text.begin(), text.end(), '\n', ' ');
  const std::string marker = " version ";
  auto at = text.find(marker);
  // Without a marker there is nothing to compare, and the tool is kept.
  if (at == std::string::npos) return path;
  std::string versionText =
      QString::fromStdString(text.substr(at + marker.size())).trimmed().toStdString();
  try {
    // "mutool version 1.23.9" yields "1.23.9" and is rejected; 1.24.0 itself passes, but a
    // pre-release of it sorts lower and doesn't.
    if (SemanticVersion::parse(versionText) < kMinimumMutool) return {};
  } catch (const SemanticVersionFormatException& e) {
    // An unexpected version text must not stop start-up: keep the tool.
    log_.warning("mutool version not read, accepted: " + std::string(e.what()));
  }
  return path;
}

bool PreviewService::checkPresence() {
  if (presence_) return *presence_;
  presence_ = false;
  std::string hint = installHint(service_);
  // Both look-ups try PATH first, whatever search_ says.
  commandPath_ = processThenServiceSearch("mutool").value_or("");
  converterPath_ = processThenServiceSearch("convert").value_or("");
  if (!commandPath_.empty()) commandPath_ = checkedMutool(commandPath_, hint);
  if (commandPath_.empty() && converterPath_.empty()) throw LocalServiceNotPresentException(hint);
  if (!converterPath_.empty()) converterPath_ = switchToMagick(converterPath_, hint);
  // One usable tool is enough, so either path may be empty when the service is present.
  presence_ = fileExists(commandPath_) || fileExists(converterPath_);
  return *presence_;
}

bool CrashService::checkPresence() {
  if (!presence_) {
    presence_ = false;
    throw LocalServiceNotPresentException(installHint(LocalService::crash));
  }
  // Later calls return the stored false instead of raising.
  return *presence_;
}

bool VellumMountService::checkPresence() {
  // Only success is stored, so a folder filled later is noticed on the next call, but one emptied
  // after success is not.
  if (presence_) return *presence_;
  QDir folder(QString::fromStdString(settings_.volumeFolder));
  // An existing but empty folder counts as absent. Hidden entries count as content, while "." and
  // ".." are left out because they would make every folder look filled.
  if (folder.exists() &&
      !folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
           .isEmpty()) {
    presence_ = true;
    return true;
  }
  throw LocalServiceNotPresentException(
      installHint(LocalService::vellumMount, settings_.volumeFolder));
}

}  // namespace pkg_local_services
