#pragma once

// The PDF reader words its lines in its own English. This table knows each
// of its wordings: its Dutch, and whether it tells of damage the reader
// worked around (a repair the run names) or of nothing wrong with the file.
//
// A wording is the reader's text with placeholders:
//   {n}  a whole number ("12", "-1")
//   {r}  an object reference ("12 0 R")
//   {t}  any text, possibly empty (a token, a key, a system's message)
//   {d}  a reader line of its own, put in its Dutch ("object 7 0 R: {d}")
// Its Dutch names the placeholders' texts by their order: {1}, {2}, ...
// A new reader wording is one row in reader_wordings.cpp.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ardentis {

struct ReaderWording {
  std::string_view english;
  std::string_view dutch;
  // Whether the line tells of damage the reader carried on from.
  bool repair = true;
};

std::span<const ReaderWording> readerWordings();

// The first wording the whole line matches, or nullptr.
const ReaderWording* readerWordingOf(std::string_view line);

// The line in Dutch, numbers, names and the file's own texts kept; nullopt
// when no wording matches it.
std::optional<std::string> readerLineInDutch(std::string_view line);

// Whether a reader line names a repair. A line no wording matches counts as
// one: damage is never hidden for want of a row.
bool readerLineNamesRepair(std::string_view line);

}  // namespace ardentis
