#pragma once

// Why a file was left out when it was opened or dropped: a kind and what it
// needs, never a sentence. The form words it for its line at that moment; the
// run words it again at Start (KorvoVantorText::leftOutReason), so the record
// follows the language of the run. Plain C++, so the run can carry it.

#include <string>
#include <utility>

#include "texts/page_image_problem.h"

namespace ardentis {

enum class LeftOutKind {
  noFilePath,  // the platform gave no path
  noLongerExists,
  danglingLink,  // a symbolic link whose target is missing
  unreadable,    // error: the system's errno, worded by the program's table of reasons
  aFolder,
  notRegularFile,
  notAPdfFile,
  noPages,
  pageImages,  // problem: why the file got no page images (a password, ...)
  // Dropped items the drop area refused.
  notALocalFile,
  notAFile,
  contentNotDelivered,
  contentUnreadable,
  dropFailed,  // detail: the library's message
};

struct LeftOutReason {
  using Kind = LeftOutKind;

  // Not explicit: {Kind::aFolder} and a PageImageProblem read as the reason.
  LeftOutReason(Kind kind, std::string detail = {}) : kind(kind), detail(std::move(detail)) {}
  LeftOutReason(PageImageProblem problem) : kind(Kind::pageImages), problem(std::move(problem)) {}

  // Unreadable for the system's `error` (an errno value).
  static LeftOutReason unreadableFor(int error) {
    LeftOutReason why(Kind::unreadable);
    why.error = error;
    return why;
  }

  Kind kind;
  std::string detail;
  PageImageProblem problem;
  int error = 0;

  friend bool operator==(const LeftOutReason&, const LeftOutReason&) = default;
};

// A file left out and why; the name is the path, or what the platform called
// an item without one.
struct LeftOutFile {
  std::string file;
  LeftOutReason why;

  friend bool operator==(const LeftOutFile&, const LeftOutFile&) = default;
};

}  // namespace ardentis
