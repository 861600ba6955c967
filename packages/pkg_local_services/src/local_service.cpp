/*
 * Turns the service enumerations into text and gives the installation hint for each service. The
 * hints are the messages users see when a tool is missing, so they are built as separate lines
 * that a caller can split and merge. Names come from a table indexed by the enum value, hints from
 * a switch over it.
 */
#include "pkg_local_services/local_service.h"

namespace pkg_local_services {
namespace {

// Indexed by the numeric value of LocalService, so the entries must stay in the order of the
// enumerators. A missing entry would still compile and leave an empty name at the end.
constexpr std::array<std::string_view, kLocalServiceCount> kNames = {
    "brew",
    "cpuArchitecture",
    "crash",
    "exif",
    "fileToPreview",
    "fileToThumbnail",
    "fontInfo",
    "javascriptFormatter",
    "imageInfo",
    "imagesToMovie",
    "vellumMount",
    "pdfCustomColors",
    "pdfInfo",
    "pdfToJpg",
    "pdfToPng",
    "pdfToText",
    "pdfSplit",
    "pngOptimize",
    "removeBackground",
    "spreadsheet",
    "sqlQuery",
    "xmlValidator",
};

// Services that need the same package share one text, so a caller that drops repeated lines shows
// it once.
constexpr std::string_view kPoppler =
    "Use 'brew install poppler' to install Poppler PDF utilities.";
constexpr std::string_view kImageMagick = "Use 'brew install imagemagick' to install ImageMagick.";
constexpr std::string_view kPreview =
    "Use 'brew install mupdf-tools ffmpeg imagemagick' to install MuPDF, ffmpeg and ImageMagick.";

// Joins the parts with line feeds and puts none at the end: "a" and "b" give "a\nb". Empty parts
// at the front add no line.
std::string lines(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (auto p : parts) {
    if (!s.empty()) s += '\n';
    s += p;
  }
  return s;
}

}  // namespace

// A value beyond the table makes at() throw std::out_of_range instead of reading past it.
std::string toString(LocalService service) {
  return "LocalService." + std::string(kNames.at(static_cast<std::size_t>(service)));
}

std::string toString(CpuArchitecture) { return "CpuArchitecture.tbd"; }

// The argument is unnamed because the text is the same for whatever value is passed.
std::string toString(JsFormatterType) { return "JsFormatterType.astyle"; }

// The volume folder is used only by the vellumMount text. The switch has no default, so compilers
// can warn about an enumerator without a case.
std::string installHint(LocalService service, std::string_view volumeFolder) {
  switch (service) {
    case LocalService::brew:
      // The address stands on its own line, apart from the instruction.
      return lines({hint_addresses::brew, "Use the instructions to install."});
    case LocalService::cpuArchitecture:
      return "Use 'brew install uname' to install.";
    case LocalService::crash:
      return lines({"Crash service should always throw the first time.",
                    "Look here: " + std::string(hint_addresses::crash)});
    case LocalService::exif:
      return lines({hint_addresses::exif, "Use 'brew install exiftool' to install Exiftool."});
    case LocalService::fileToPreview:
    case LocalService::fileToThumbnail:
      return std::string(kPreview);
    case LocalService::fontInfo:
      return "Use 'brew install fontconfig' to install font query utility.";
    case LocalService::javascriptFormatter:
      return "Use 'brew install astyle' to install Artistic Style code formatter.";
    case LocalService::imageInfo:
    case LocalService::pdfToJpg:
    case LocalService::pdfToPng:
      return std::string(kImageMagick);
    case LocalService::imagesToMovie:
      return "Use 'brew install ffmpeg to install ffmpeg.";
    case LocalService::vellumMount:
      return "Be sure to mount the Vellum volume on local path: " + std::string(volumeFolder) + ".";
    case LocalService::pdfCustomColors:
    case LocalService::pdfInfo:
    case LocalService::pdfToText:
    case LocalService::pdfSplit:
      return std::string(kPoppler);
    case LocalService::pngOptimize:
      return "Use 'brew install pngquant' to install PNG image optimizing utility.";
    case LocalService::removeBackground:
      return lines({hint_addresses::removeBackground,
                    "Use 'pip install rembg[cli]' to install rembg,",
                    "or 'pip install rembg[gpu,cli]' to install rembg with CUDA support."});
    case LocalService::spreadsheet:
      return "Use 'brew install --cask libreoffice' to install LibreOffice.";
    case LocalService::sqlQuery:
      return "Go to '" + std::string(hint_addresses::dotNetRuntime) +
             "' and follow the directions to install the Mono .NET framework.";
    case LocalService::xmlValidator:
      return "Use 'brew install libxml2' to install XML toolkit.";
  }
  // Reached only by a value that matches no enumerator.
  return {};
}

}  // namespace pkg_local_services
