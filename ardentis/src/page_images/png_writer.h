#pragma once

#include <string>

class QImage;

namespace ardentis {

// Writes a rendered page as an 8-bit RGB PNG tuned for speed (low zlib level,
// one cheap filter); transparent pixels are laid over white. Written through
// a FileOutput: replaces an existing file only when complete, and leaves no
// partial file behind. Throws PageImageFailure (imageNotWritten, with the
// path and the system's or libpng's message) on failure.
void writePagePng(const QImage& image, const std::string& path);

}  // namespace ardentis
