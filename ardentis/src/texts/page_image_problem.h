#pragma once

// Why a file or a page has no page image: a kind and its figures, never a
// sentence. The line that reports it words it in the language of that line
// (KorvoVantorText::pageImageReason); helpers send the kind's code over
// their channel. Plain C++ beside the texts, which alone word it, so the run
// and the texts need nothing of the page images.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ardentis {

// The figures each kind carries, in order, and what its detail and path hold.
// A detail is never the program's own words: it is the message of a library
// or of the system, kept as it is inside the translated reason.
enum class PageImageProblemKind {
  // The file as a whole.
  notRegularFile,
  fileNotFound,
  fileUnreadable,
  readerRefused,  // detail: the reader's message
  needsPassword,
  unsupportedSecurity,
  invalidFileFormat,
  cannotOpen,
  pageCountMismatch,  // figures: pages the reader finds, pages the rasteriser finds
  noMemoryFile,       // detail: the system's message
  // One page.
  noArea,
  tooLarge,  // figures: width, height, the writer's pixel limit, its limit per side
  // The image fits the writer, the page it is cut from is past what the
  // rasteriser draws. figures: the image's width, height, the rasteriser's
  // limit per side.
  pageTooLargeToDraw,
  noImage,
  imageNotWritten,  // detail: the writer's message, "" when it gave none
  // A helper's own refusals.
  bytesDidNotArrive,
  bytesUnreadable,
  noFileWithRequest,
  noDocumentOpen,
  noPlaceForImage,
  noSuchPage,
  helperFailed,  // a refusal this program does not know
  // A helper that failed as a whole.
  helperCrashed,  // figures: signal; detail: the system's name of it
  helperExited,   // figures: exit code
  helperEnded,
  helperStartTimeout,  // figures: the limit in ms
  helperTimeout,       // figures: the limit in ms
  helperMemory,        // figures: the helpers' cap in MB
  fileEndsHelpers,     // figures: helpers the file ended; cause: the last end
  helperGarbage,
  helperNoChannel,
  helperReopenFailed,
  helperNotInstalled,  // path: the program
  helperNotStarted,    // path: the program; detail: the system's message
  noSocket,            // detail: the system's message
  noHelperLeft,        // cause: the last helper's failure, if any
  // Why pages are made in this process.
  fewCores,            // figures: cores
  tooLargeForHelpers,  // figures: the file's bytes, the largest the helpers take; path: the file
  // The page-image folder.
  folderNotCreated,  // path: the folder; figures: the system's error number; detail: its message
  folderNotOwned,    // path: the folder
  // Anything else that stopped a file.
  failed,  // detail: the library's message
};

struct PageImageProblem {
  using Kind = PageImageProblemKind;

  PageImageProblem() = default;
  // Not explicit: {Kind::noArea} reads as the problem it is.
  PageImageProblem(Kind kind, std::vector<std::int64_t> figures = {}, std::string detail = {},
                   std::string path = {})
      : kind(kind), figures(std::move(figures)), detail(std::move(detail)), path(std::move(path)) {}

  Kind kind = Kind::failed;
  std::vector<std::int64_t> figures;
  std::string detail;
  std::string path;  // the file, folder or program the reason names
  // What a failure of this kind followed from.
  std::shared_ptr<const PageImageProblem> cause;

  // The figure at `index`, 0 when absent (a helper may send too few).
  std::int64_t figure(std::size_t index) const {
    return index < figures.size() ? figures[index] : 0;
  }

  friend bool operator==(const PageImageProblem& a, const PageImageProblem& b) {
    if (a.kind != b.kind || a.figures != b.figures || a.detail != b.detail || a.path != b.path) {
      return false;
    }
    if (!a.cause || !b.cause) return !a.cause && !b.cause;
    return *a.cause == *b.cause;
  }
};

// Each kind with the code it travels under; a code never changes meaning.
struct PageImageProblemCode {
  PageImageProblemKind kind;
  std::string_view code;
};
inline constexpr PageImageProblemCode kPageImageProblemCodes[] = {
    {PageImageProblemKind::notRegularFile, "notRegularFile"},
    {PageImageProblemKind::fileNotFound, "fileNotFound"},
    {PageImageProblemKind::fileUnreadable, "fileUnreadable"},
    {PageImageProblemKind::readerRefused, "readerRefused"},
    {PageImageProblemKind::needsPassword, "needsPassword"},
    {PageImageProblemKind::unsupportedSecurity, "unsupportedSecurity"},
    {PageImageProblemKind::invalidFileFormat, "invalidFileFormat"},
    {PageImageProblemKind::cannotOpen, "cannotOpen"},
    {PageImageProblemKind::pageCountMismatch, "pageCountMismatch"},
    {PageImageProblemKind::noMemoryFile, "noMemoryFile"},
    {PageImageProblemKind::noArea, "noArea"},
    {PageImageProblemKind::tooLarge, "tooLarge"},
    {PageImageProblemKind::pageTooLargeToDraw, "pageTooLargeToDraw"},
    {PageImageProblemKind::noImage, "noImage"},
    {PageImageProblemKind::imageNotWritten, "imageNotWritten"},
    {PageImageProblemKind::bytesDidNotArrive, "bytesDidNotArrive"},
    {PageImageProblemKind::bytesUnreadable, "bytesUnreadable"},
    {PageImageProblemKind::noFileWithRequest, "noFileWithRequest"},
    {PageImageProblemKind::noDocumentOpen, "noDocumentOpen"},
    {PageImageProblemKind::noPlaceForImage, "noPlaceForImage"},
    {PageImageProblemKind::noSuchPage, "noSuchPage"},
    {PageImageProblemKind::helperFailed, "helperFailed"},
    {PageImageProblemKind::helperCrashed, "helperCrashed"},
    {PageImageProblemKind::helperExited, "helperExited"},
    {PageImageProblemKind::helperEnded, "helperEnded"},
    {PageImageProblemKind::helperStartTimeout, "helperStartTimeout"},
    {PageImageProblemKind::helperTimeout, "helperTimeout"},
    {PageImageProblemKind::helperMemory, "helperMemory"},
    {PageImageProblemKind::fileEndsHelpers, "fileEndsHelpers"},
    {PageImageProblemKind::helperGarbage, "helperGarbage"},
    {PageImageProblemKind::helperNoChannel, "helperNoChannel"},
    {PageImageProblemKind::helperReopenFailed, "helperReopenFailed"},
    {PageImageProblemKind::helperNotInstalled, "helperNotInstalled"},
    {PageImageProblemKind::helperNotStarted, "helperNotStarted"},
    {PageImageProblemKind::noSocket, "noSocket"},
    {PageImageProblemKind::noHelperLeft, "noHelperLeft"},
    {PageImageProblemKind::fewCores, "fewCores"},
    {PageImageProblemKind::tooLargeForHelpers, "tooLargeForHelpers"},
    {PageImageProblemKind::folderNotCreated, "folderNotCreated"},
    {PageImageProblemKind::folderNotOwned, "folderNotOwned"},
    {PageImageProblemKind::failed, "failed"},
};
// Every kind once, in the order declared, so tests can walk them all.
static_assert([] {
  std::size_t i = 0;
  for (const PageImageProblemCode& entry : kPageImageProblemCodes) {
    if (static_cast<std::size_t>(entry.kind) != i++) return false;
  }
  return i == static_cast<std::size_t>(PageImageProblemKind::failed) + 1;
}());

inline std::string_view codeOf(PageImageProblemKind kind) {
  for (const PageImageProblemCode& entry : kPageImageProblemCodes) {
    if (entry.kind == kind) return entry.code;
  }
  return "failed";
}

// The kind sent under `code`; nullopt for a code this program does not know.
inline std::optional<PageImageProblemKind> kindOfCode(std::string_view code) {
  for (const PageImageProblemCode& entry : kPageImageProblemCodes) {
    if (entry.code == code) return entry.kind;
  }
  return std::nullopt;
}

}  // namespace ardentis
