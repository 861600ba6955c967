// The interface of every local service, and the tool look-ups they share.
//
// isPresent() answers the remembered presence, or checks once: it looks the
// tool up, probes it where needed, and raises LocalServiceNotPresentException
// with the install hint when the tool is missing. Checks lock their own
// service, so a background check (LocalServices::requireAsync) and a call on
// the UI thread never run one service's check at the same time.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pkg_core/logging.h"
#include "pkg_local_services/local_service.h"
#include "pkg_local_services/service_settings.h"

namespace pkg_local_services {

class AbstractService {
 public:
  virtual ~AbstractService() = default;
  AbstractService(const AbstractService&) = delete;
  AbstractService& operator=(const AbstractService&) = delete;

  bool isPresent();

  // Unset until the first check; true or false afterwards (where kept).
  std::optional<bool> presence() const;
  // Full path of the found tool; empty until found.
  std::string commandPath() const;

 protected:
  explicit AbstractService(const ServiceSettings& settings) : settings_(settings) {}
  // Runs under the service's lock.
  virtual bool checkPresence() = 0;

  std::optional<std::string> serviceSearch(const std::string& name) const;
  std::optional<std::string> processSearch(const std::string& name) const;
  // The process's own path first, then the service search.
  std::optional<std::string> processThenServiceSearch(const std::string& name) const;
  static bool fileExists(const std::string& path);

  // Runs a probe with the probe timeout. A probe that cannot start raises
  // LocalServiceNotPresentException with the start error and then `hint`, so
  // start-up shows both instead of failing; a timeout propagates as
  // ProcessTimeoutException for the caller to decide.
  ProcessResult probe(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& hint) const;

  const ServiceSettings& settings_;
  mutable std::recursive_mutex mutex_;
  std::optional<bool> presence_;
  std::string commandPath_;
};

// The common check: look the tool up, raise the hint when it is missing,
// else present when a file exists at the found path.
class ToolService : public AbstractService {
 protected:
  enum class Search { service, processThenService };
  ToolService(const ServiceSettings& settings, LocalService service, std::string tool,
              Search search = Search::service);
  bool checkPresence() override;
  std::optional<std::string> lookUp(const std::string& name) const;

  LocalService service_;
  std::string tool_;
  Search search_;
};

class CpuArchitectureService : public ToolService {
 public:
  explicit CpuArchitectureService(const ServiceSettings& s)
      : ToolService(s, LocalService::cpuArchitecture, "uname") {}
  CpuArchitecture architecture() const { return architecture_; }

 private:
  CpuArchitecture architecture_ = CpuArchitecture::tbd;
};

class JavascriptFormatterService : public ToolService {
 public:
  JavascriptFormatterService(const ServiceSettings& s, JsFormatterType type)
      : ToolService(s, LocalService::javascriptFormatter, "astyle"), type_(type) {}
  JsFormatterType type() const { return type_; }

 private:
  JsFormatterType type_;
};

#define PKG_LOCAL_SERVICES_TOOL(Class, value, tool, search)                           \
  class Class : public ToolService {                                                  \
   public:                                                                            \
    explicit Class(const ServiceSettings& s) : ToolService(s, value, tool, search) {} \
  };
PKG_LOCAL_SERVICES_TOOL(ExifService, LocalService::exif, "exiftool", Search::service)
PKG_LOCAL_SERVICES_TOOL(FontInfoService, LocalService::fontInfo, "fc-query", Search::service)
PKG_LOCAL_SERVICES_TOOL(ImageInfoService, LocalService::imageInfo, "identify", Search::service)
PKG_LOCAL_SERVICES_TOOL(ImagesToMovieService, LocalService::imagesToMovie, "ffmpeg",
                        Search::processThenService)
PKG_LOCAL_SERVICES_TOOL(PdfCustomColorsService, LocalService::pdfCustomColors, "pdftops",
                        Search::service)
PKG_LOCAL_SERVICES_TOOL(PdfInfoService, LocalService::pdfInfo, "pdfinfo", Search::service)
PKG_LOCAL_SERVICES_TOOL(PdfToTextService, LocalService::pdfToText, "pdftotext", Search::service)
PKG_LOCAL_SERVICES_TOOL(PdfSplitService, LocalService::pdfSplit, "pdfseparate", Search::service)
PKG_LOCAL_SERVICES_TOOL(PngOptimizeService, LocalService::pngOptimize, "pngquant", Search::service)
PKG_LOCAL_SERVICES_TOOL(RemoveBackgroundService, LocalService::removeBackground, "rembg",
                        Search::service)
PKG_LOCAL_SERVICES_TOOL(SpreadsheetService, LocalService::spreadsheet, "soffice", Search::service)
PKG_LOCAL_SERVICES_TOOL(XmlValidatorService, LocalService::xmlValidator, "xmllint", Search::service)
#undef PKG_LOCAL_SERVICES_TOOL

// The common check with the ImageMagick 7 switch: a `convert` that reports
// ImageMagick 7 is replaced by `magick` (missing `magick`: false, no hint).
class ImageMagickService : public ToolService {
 protected:
  ImageMagickService(const ServiceSettings& s, LocalService service, const char* loggerName)
      : ToolService(s, service, "convert"), log_(loggerName) {}
  bool checkPresence() override;
  // Answers the path to use instead of `path`; raises like probe().
  std::string switchToMagick(const std::string& path, const std::string& hint);

  pkg_core::Logger log_;
};

class PdfToJpgService : public ImageMagickService {
 public:
  explicit PdfToJpgService(const ServiceSettings& s)
      : ImageMagickService(s, LocalService::pdfToJpg, "PdfToJpgService") {}
};

class PdfToPngService : public ImageMagickService {
 public:
  explicit PdfToPngService(const ServiceSettings& s)
      : ImageMagickService(s, LocalService::pdfToPng, "PdfToPngService") {}
};

// `mutool` at least 1.24.0, or an ImageMagick converter.
class PreviewService : public ImageMagickService {
 public:
  // The converter's path (the second command path); empty until found.
  std::string converterPath() const;

 protected:
  PreviewService(const ServiceSettings& s, LocalService service, const char* loggerName)
      : ImageMagickService(s, service, loggerName) {}
  bool checkPresence() override;
  // Empty when `mutool` is older than 1.24.0 or its probe timed out.
  std::string checkedMutool(const std::string& path, const std::string& hint);

  std::string converterPath_;
};

class FileToPreviewService : public PreviewService {
 public:
  explicit FileToPreviewService(const ServiceSettings& s)
      : PreviewService(s, LocalService::fileToPreview, "FileToPreviewService") {}
};

class FileToThumbnailService : public PreviewService {
 public:
  explicit FileToThumbnailService(const ServiceSettings& s)
      : PreviewService(s, LocalService::fileToThumbnail, "FileToThumbnailService") {}
};

// Fails its first check in a process and passes every later one.
class CrashService : public AbstractService {
 public:
  explicit CrashService(const ServiceSettings& s) : AbstractService(s) {}

 protected:
  bool checkPresence() override;
};

// The volume folder exists and is not empty; a failure is never remembered.
class VellumMountService : public AbstractService {
 public:
  explicit VellumMountService(const ServiceSettings& s) : AbstractService(s) {}
  const std::string& volumeFolder() const { return settings_.volumeFolder; }

 protected:
  bool checkPresence() override;
};

}  // namespace pkg_local_services
