// The kit's own pictures, drawn the same way on every run so the committed
// files can be checked against a fresh drawing:
//   - the maker's logo (packages/pkg_widgets/assets/icons/tallismerrow.png);
//   - the looping block-stacking animation (packages/pkg_widgets/assets/animations/...gif).
// Flags come from a published flag set (scripts/setup), not from here.
#pragma once

#include <QByteArray>
#include <QImage>
#include <string>
#include <vector>

#include "gif_writer.h"

namespace brand_pictures {

struct Asset {
  std::string path;  // relative to the source tree
  QByteArray bytes;
};

// Every committed picture with its path.
std::vector<Asset> allAssets();

QImage logoImage();  // 88 x 88, transparent around a round mark

// The block-stacking animation: a board of 8 by 6 cells of 20 pixels at
// (20, 40) of a 200 x 200 picture, so the kit's window onto the middle of the
// picture (87 % by 61 %) shows the whole board. Pieces fall one row per
// frame, full rows flash and clear; the last frame shows the empty board the
// first one starts from, so the loop has no seam.
inline constexpr int kBoardColumns = 8;
inline constexpr int kBoardRows = 6;
inline constexpr int kCell = 20;
inline constexpr int kBoardLeft = 20;
inline constexpr int kBoardTop = 40;
inline constexpr int kAnimationSize = 200;

// Cells of the board, bottom row first; 0 is empty, else a colour number.
using Board = std::vector<int>;  // kBoardColumns * kBoardRows
struct TetrisFrame {
  Board cells;
  std::vector<int> flashingRows;  // drawn white in this frame
  int delayCs = 6;
};
std::vector<TetrisFrame> tetrisFrames();
GifAnimation tetrisAnimation();
// What one frame shows: the whole picture, as a reader composes it.
QImage tetrisPicture(const TetrisFrame& frame);

QByteArray pngBytes(const QImage& image);

}  // namespace brand_pictures
