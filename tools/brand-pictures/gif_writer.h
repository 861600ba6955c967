// A minimal GIF89a writer for animations drawn with one palette: every frame
// is a rectangle of palette indices, compressed with LZW, looping forever.
#pragma once

#include <QByteArray>
#include <QColor>
#include <cstdint>
#include <vector>

namespace brand_pictures {

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // width * height, row by row
  int delayCs = 10;                   // hundredths of a second
  bool clearAfter = true;             // area back to transparent before the next frame
};

struct GifAnimation {
  int width = 0;
  int height = 0;
  std::vector<QRgb> palette;  // at most 256 colours
  int transparentIndex = 0;   // this palette entry is drawn as nothing
  std::vector<GifFrame> frames;
};

QByteArray writeGif(const GifAnimation& animation);

// The LZW code stream of one image (without the sub-block framing).
std::vector<std::uint8_t> lzwEncode(const std::vector<std::uint8_t>& indices, int minCodeSize);

}  // namespace brand_pictures
