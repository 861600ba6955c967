/*
 * Draws the logo and the block-stacking animation from constants alone, with no clock, random
 * number or input file. For the animation, tetrisFrames() plays a fixed script of pieces on a
 * board and records a full board per step. renderBoard() turns such a board into palette indices,
 * and tetrisAnimation() cuts each one down to the rectangle that has to be redrawn.
 * tetrisPicture() paints a whole step directly, which gives the result those partial frames must
 * add up to. Boards count rows from the bottom and pictures from the top, so rows are flipped on
 * the way.
 */
#include "brand_pictures.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <utility>

namespace brand_pictures {

namespace {

// --- block-stacking animation -------------------------------------------

struct Shape {
  std::vector<std::pair<int, int>> cells;  // (column, row), row 0 at the bottom
};

// Each shape has a cell in its row 0. The fall in tetrisFrames() relies on this to stop at the
// floor.
const Shape kO{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
const Shape kI{{{0, 0}, {1, 0}, {2, 0}, {3, 0}}};
const Shape kJ{{{0, 0}, {1, 0}, {2, 0}, {0, 1}}};
const Shape kJOver{{{2, 0}, {0, 1}, {1, 1}, {2, 1}}};

struct Drop {
  const Shape* shape;
  int column;
  int colour;  // 1..7
};

// Three waves, each ending with every row cleared, so the board returns empty.
const std::vector<Drop>& script() {
  // The order matters, because rows clear as soon as they are full. In the first wave the third
  // piece completes row 0, which clears, and the half-filled row above moves down. The fourth
  // piece then falls into that row's gap and completes it. Fourteen pieces of four cells make 56
  // cells, which is exactly seven rows of eight.
  static const std::vector<Drop> drops = {
      {&kO, 0, 1}, {&kI, 2, 2},     {&kO, 6, 3}, {&kI, 2, 4},      // two rows
      {&kJ, 0, 5}, {&kJOver, 1, 6}, {&kJ, 4, 7}, {&kJOver, 5, 1},  // two rows
      {&kI, 0, 2}, {&kI, 4, 3},     {&kO, 0, 4}, {&kO, 2, 5},
      {&kO, 4, 6}, {&kO, 6, 7},  // 1 + 2
  };
  return drops;
}

// Delays are in hundredths of a second, the unit of GIF, so a falling piece moves one row every
// 0.06 s.
constexpr int kFallDelay = 6;
constexpr int kFlashDelay = 8;
constexpr int kRestDelay = 40;

// Does no range check. Column 3 of row 2 is cell 2 * 8 + 3 = 19.
int& cellAt(Board& board, int column, int row) { return board[row * kBoardColumns + column]; }

bool fits(const Board& board, const Shape& shape, int column, int row) {
  for (auto [dx, dy] : shape.cells) {
    const int c = column + dx;
    const int r = row + dy;
    if (c < 0 || c >= kBoardColumns || r < 0) return false;
    // Cells above the top row count as free, while the sides and the floor block.
    if (r < kBoardRows && board[r * kBoardColumns + c] != 0) return false;
  }
  return true;
}

Board withPiece(Board board, const Drop& drop, int row) {
  for (auto [dx, dy] : drop.shape->cells) {
    // Cells above the board are dropped, but columns are not checked, so a scripted piece must fit
    // between the sides. Whatever the cells held before is overwritten.
    if (row + dy < kBoardRows) cellAt(board, drop.column + dx, row + dy) = drop.colour;
  }
  return board;
}

std::vector<int> fullRows(const Board& board) {
  std::vector<int> rows;
  for (int r = 0; r < kBoardRows; ++r) {
    bool full = true;
    for (int c = 0; c < kBoardColumns; ++c) full = full && board[r * kBoardColumns + c] != 0;
    if (full) rows.push_back(r);
  }
  return rows;
}

Board withoutRows(const Board& board, const std::vector<int>& rows) {
  // Kept rows are packed from the bottom in their old order, and the rows left over at the top
  // stay 0. With row 0 removed, row 1 becomes row 0 and the top row is empty.
  Board out(board.size(), 0);
  int target = 0;
  for (int r = 0; r < kBoardRows; ++r) {
    if (std::find(rows.begin(), rows.end(), r) != rows.end()) continue;
    for (int c = 0; c < kBoardColumns; ++c)
      out[target * kBoardColumns + c] = board[r * kBoardColumns + c];
    ++target;
  }
  return out;
}

// Palette: 0 transparent, 1 board dots, 2 flash, then base/light/dark per colour.
constexpr int kDotIndex = 1;
constexpr int kFlashIndex = 2;
// Colour 1 starts at index 3 and colour 7 at 21, so the palette has 24 entries. tetrisPalette()
// must push base, light and dark in this order, since renderBoard() adds 1 or 2 to the base.
int baseIndex(int colour) { return 3 + (colour - 1) * 3; }

std::vector<QRgb> tetrisPalette() {
  const QRgb colours[] = {qRgb(0x26, 0xA6, 0x9A), qRgb(0xFF, 0xA7, 0x26), qRgb(0x5C, 0x6B, 0xC0),
                          qRgb(0xEF, 0x53, 0x50), qRgb(0x66, 0xBB, 0x6A), qRgb(0xFF, 0xCA, 0x28),
                          qRgb(0xAB, 0x47, 0xBC)};
  std::vector<QRgb> palette = {qRgb(0, 0, 0), qRgb(0x90, 0xA4, 0xAE), qRgb(0xFF, 0xFF, 0xFF)};
  for (QRgb c : colours) {
    // Moves a channel two fifths of the way to white, in whole numbers: 0x26 is 38 and becomes 38
    // + 434 / 5 = 124. The darker shade is 114 / 5 = 22.
    auto lighter = [](int v) { return v + (255 - v) * 2 / 5; };
    auto darker = [](int v) { return v * 3 / 5; };
    palette.push_back(c);
    palette.push_back(qRgb(lighter(qRed(c)), lighter(qGreen(c)), lighter(qBlue(c))));
    palette.push_back(qRgb(darker(qRed(c)), darker(qGreen(c)), darker(qBlue(c))));
  }
  return palette;
}

std::vector<std::uint8_t> renderBoard(const TetrisFrame& frame) {
  const int width = kBoardColumns * kCell;
  const int height = kBoardRows * kCell;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 0);
  auto put = [&](int x, int y, int index) {
    pixels[y * width + x] = static_cast<std::uint8_t>(index);
  };
  // Faint dots where cell corners meet mark out the board.
  for (int r = 1; r < kBoardRows; ++r) {
    for (int c = 1; c < kBoardColumns; ++c) put(c * kCell, r * kCell, kDotIndex);
  }
  for (int row = 0; row < kBoardRows; ++row) {
    const bool flashing = std::find(frame.flashingRows.begin(), frame.flashingRows.end(), row) !=
                          frame.flashingRows.end();
    const int top = (kBoardRows - 1 - row) * kCell;
    for (int column = 0; column < kBoardColumns; ++column) {
      const int colour = frame.cells[row * kBoardColumns + column];
      if (colour == 0) continue;
      const int left = column * kCell;
      // The outermost pixel of a cell is left alone, which keeps a gap between blocks and never
      // covers the dots, as they sit at offset 0. Drawn offsets run from 1 to 18: 1 and 2 are the
      // light edge, 17 and 18 the dark one. Where both meet, as at x = 1, y = 18, light wins.
      for (int y = 1; y < kCell - 1; ++y) {
        for (int x = 1; x < kCell - 1; ++x) {
          int index = baseIndex(colour);
          if (flashing) {
            index = kFlashIndex;
          } else if (y <= 2 || x <= 2) {
            index += 1;  // light edge above and left
          } else if (y >= kCell - 3 || x >= kCell - 3) {
            index += 2;  // dark edge below and right
          }
          put(left + x, top + y, index);
        }
      }
    }
  }
  return pixels;
}

// --- logo -------------------------------------------------------------

QImage newCanvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QImage logo() {
  QImage image = newCanvas(88, 88);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1F, 0x4E, 0x5F));
  p.drawEllipse(QRectF(4, 4, 80, 80));
  // Two crests of a wave under a rising sun.
  QPen wave(Qt::white, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(wave);
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  path.moveTo(20, 60);
  path.lineTo(33, 36);
  path.lineTo(44, 52);
  path.lineTo(55, 36);
  path.lineTo(68, 60);
  p.drawPath(path);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xB3, 0x00));
  p.drawEllipse(QPointF(44, 22), 6, 6);
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

std::vector<TetrisFrame> tetrisFrames() {
  std::vector<TetrisFrame> frames;
  Board board(kBoardColumns * kBoardRows, 0);
  for (const Drop& drop : script()) {
    int top = 0;
    // The piece starts with its highest cell in the top row: kO is two rows high and starts at row
    // 6 - 1 - 1 = 4, kI at row 5. The start position is not tested with fits(), so the script has
    // to keep the top free.
    for (auto [dx, dy] : drop.shape->cells) top = std::max(top, dy);
    int row = kBoardRows - 1 - top;
    while (true) {
      frames.push_back({withPiece(board, drop, row), {}, kFallDelay});
      // The position is recorded before the next one is tested, so the last frame of a fall shows
      // the piece at rest.
      if (!fits(board, *drop.shape, drop.column, row - 1)) break;
      --row;
    }
    board = withPiece(board, drop, row);
    const std::vector<int> rows = fullRows(board);
    if (rows.empty()) continue;
    // White, plain, white: each full row is listed in two frames, which the test counts on.
    frames.push_back({board, rows, kFlashDelay});
    frames.push_back({board, {}, kFlashDelay});
    frames.push_back({board, rows, kFlashDelay});
    board = withoutRows(board, rows);
  }
  frames.push_back({board, {}, kRestDelay});
  return frames;
}

namespace {

// Cells whose content differs between two boards (or all cells without a
// previous board); with `emptiedOnly`, only those that become empty.
QRect changedCells(const Board* before, const Board& after, bool emptiedOnly) {
  // The result is one bounding rectangle in cells, counted from the top, so unchanged cells
  // between two changed ones are included. It stays null when nothing changed.
  QRect cells;
  for (int row = 0; row < kBoardRows; ++row) {
    for (int column = 0; column < kBoardColumns; ++column) {
      const int i = row * kBoardColumns + column;
      const bool changed = before == nullptr || (*before)[i] != after[i];
      if (!changed || (emptiedOnly && after[i] != 0)) continue;
      cells |= QRect(column, kBoardRows - 1 - row, 1, 1);
    }
  }
  return cells;
}

bool sameFlash(const TetrisFrame& a, const TetrisFrame& b) {
  return a.flashingRows == b.flashingRows;
}

}  // namespace

GifAnimation tetrisAnimation() {
  GifAnimation animation;
  animation.width = kAnimationSize;
  animation.height = kAnimationSize;
  animation.palette = tetrisPalette();
  animation.transparentIndex = 0;
  const std::vector<TetrisFrame> frames = tetrisFrames();
  const int boardWidth = kBoardColumns * kCell;
  // Each frame draws only the cells that change. Transparent pixels of a frame
  // keep what was there, so a frame before cells empty out is cleared after
  // it is shown (and covers those cells), and the next frame redraws that area.
  QRect clearedCells;
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const TetrisFrame& frame = frames[k];
    const TetrisFrame* before = k == 0 ? nullptr : &frames[k - 1];
    // A flash leaves the cell colours as they are, so comparing cells would miss it. The whole
    // board is redrawn when it starts or ends.
    QRect cells = before != nullptr && !sameFlash(*before, frame)
                      ? QRect(0, 0, kBoardColumns, kBoardRows)
                      : changedCells(before ? &before->cells : nullptr, frame.cells, false);
    cells |= clearedCells;
    QRect emptied;
    // Only this frame can remove what the next one shows as empty, because transparent pixels
    // erase nothing. The last frame has no successor and is not cleared.
    if (k + 1 < frames.size()) emptied = changedCells(&frame.cells, frames[k + 1].cells, true);
    cells |= emptied;
    if (cells.isEmpty()) cells = QRect(0, 0, 1, 1);
    // Clearing wipes the frame's whole rectangle, dots and resting blocks included, so the next
    // frame must redraw all of it and not just the emptied cells.
    clearedCells = emptied.isEmpty() ? QRect() : cells;

    const std::vector<std::uint8_t> board = renderBoard(frame);
    // When the second piece, kI at column 2, first appears, the cells are (2, 0) with size 4 x 1.
    // That gives an 80 x 20 frame at x = 20 + 40 = 60, y = 40.
    const QRect pixels(cells.left() * kCell, cells.top() * kCell, cells.width() * kCell,
                       cells.height() * kCell);
    GifFrame out{kBoardLeft + pixels.left(),
                 kBoardTop + pixels.top(),
                 pixels.width(),
                 pixels.height(),
                 {},
                 frame.delayCs,
                 !emptied.isEmpty()};
    out.indices.reserve(static_cast<std::size_t>(pixels.width()) * pixels.height());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
      for (int x = pixels.left(); x <= pixels.right(); ++x)
        out.indices.push_back(board[y * boardWidth + x]);
    }
    animation.frames.push_back(std::move(out));
  }
  return animation;
}

QImage tetrisPicture(const TetrisFrame& frame) {
  QImage image(kAnimationSize, kAnimationSize, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  const std::vector<QRgb> palette = tetrisPalette();
  const std::vector<std::uint8_t> board = renderBoard(frame);
  const int boardWidth = kBoardColumns * kCell;
  for (int y = 0; y < kBoardRows * kCell; ++y) {
    for (int x = 0; x < boardWidth; ++x) {
      const std::uint8_t index = board[y * boardWidth + x];
      // Index 0 has to be skipped, as its palette entry is opaque black and would fill the gaps.
      if (index != 0) image.setPixel(kBoardLeft + x, kBoardTop + y, palette[index] | 0xFF000000u);
    }
  }
  return image;
}

QImage logoImage() { return logo(); }

QByteArray pngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The format is named because a buffer has no file name to take it from.
  image.save(&buffer, "PNG");
  return bytes;
}

std::vector<Asset> allAssets() {
  // Everything is drawn again on each call. An entry added here needs its file at that path, or
  // the test that compares them fails.
  return {
      {"packages/pkg_widgets/assets/icons/tallismerrow.png", pngBytes(logoImage())},
      {"packages/pkg_widgets/assets/animations/tetris-loading-636b2b0944.gif",
       writeGif(tetrisAnimation())},
  };
}

}  // namespace brand_pictures
