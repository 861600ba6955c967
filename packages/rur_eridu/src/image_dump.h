#pragma once

#include <optional>
#include <string>

#include "rur_eridu/pdf_filters.h"
#include "rur_eridu/reader_diagnostics.h"

namespace rur_eridu {

// Writes image bytes for inspection under /tmp/rur_eridu/<ext>/<sha1>.<ext>,
// only when that folder tree is the user's own (0700, no symlinks).
// Returns the file path, or nullopt when the dump was skipped.
std::optional<std::string> dumpImage(const ByteList& bytes, ReaderDiagnostics& diag);

// File extension for the image kind the bytes look like; "bin" when unknown.
std::string sniffImageExtension(const ByteList& bytes);

}  // namespace rur_eridu
