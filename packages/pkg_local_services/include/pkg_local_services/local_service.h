// The external tools an application may require, and their install hints.
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pkg_local_services {

enum class LocalService {
  brew,
  cpuArchitecture,
  crash,
  exif,
  fileToPreview,
  fileToThumbnail,
  fontInfo,
  javascriptFormatter,
  imageInfo,
  imagesToMovie,
  vellumMount,
  pdfCustomColors,
  pdfInfo,
  pdfToJpg,
  pdfToPng,
  pdfToText,
  pdfSplit,
  pngOptimize,
  removeBackground,
  spreadsheet,
  sqlQuery,
  xmlValidator,
};

inline constexpr std::size_t kLocalServiceCount = 22;

// "LocalService.brew" and so on.
std::string toString(LocalService service);

enum class CpuArchitecture { tbd };
std::string toString(CpuArchitecture architecture);  // "CpuArchitecture.tbd"

enum class JsFormatterType { astyle };
std::string toString(JsFormatterType type);  // "JsFormatterType.astyle"

// Raised with the install hint of a missing tool (or, from
// LocalServices::require, with the joined hints of every missing one).
class LocalServiceNotPresentException : public std::runtime_error {
 public:
  explicit LocalServiceNotPresentException(const std::string& message)
      : std::runtime_error(message) {}
  std::string message() const { return what(); }
};

// Web addresses named inside the hints.
namespace hint_addresses {
inline constexpr std::string_view brew = "https://brew.sh";
inline constexpr std::string_view crash = "https://en.wikipedia.org/wiki/Crash_(computing)";
inline constexpr std::string_view exif = "https://exiftool.org";
inline constexpr std::string_view removeBackground = "https://github.com/danielgatis/rembg";
inline constexpr std::string_view dotNetRuntime = "https://www.mono-project.com/download/stable/";
}  // namespace hint_addresses

// The install hint of a service, word for word; the volume hint names `volumeFolder`.
std::string installHint(LocalService service, std::string_view volumeFolder = "/Volumes/media");

}  // namespace pkg_local_services
