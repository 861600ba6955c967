#pragma once

#include <string>

class QImage;

namespace ardentis {

// Writes a rendered page as an 8-bit RGB PNG tuned for speed (low zlib level,
// one cheap filter); transparent pixels are laid over white. Replaces an
// existing file, never follows a link. Throws std::runtime_error on failure.
void writePagePng(const QImage& image, const std::string& path);

}  // namespace ardentis
