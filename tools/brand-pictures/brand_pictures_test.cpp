/*
 * Checks the generated pictures from three sides: against the files in the source tree, against
 * the rules of the block game, and by decoding the GIF with Qt's own reader. The decoding tests
 * build the expected full pictures separately and hand them to expectDecodedAs(), which writes the
 * animation and compares what the reader composes from its partial frames. A mistake in a frame's
 * rectangle or clearing therefore shows up as a wrong picture.
 */
#include "brand_pictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cstdint>
#include <memory>

namespace brand_pictures {
namespace {

// The reader keeps a pointer to the buffer, which in turn refers to its byte array, so both must
// outlive the reader.
std::unique_ptr<QImageReader> gifReader(QBuffer& buffer) {
  buffer.open(QIODevice::ReadOnly);
  auto reader = std::make_unique<QImageReader>(&buffer, "gif");
  return reader;
}

// Fully transparent pixels compare equal whatever colour they carry.
QImage visible(QImage image) {
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) == 0) line[x] = 0;
    }
  }
  return image;
}

// Every decoded frame equals the picture expected at that point, pixel for pixel.
void expectDecodedAs(const GifAnimation& animation, const std::vector<QImage>& expected) {
  // The assertions below leave only this helper, not the test that called it.
  QByteArray bytes = writeGif(animation);
  QBuffer buffer(&bytes);
  auto reader = gifReader(buffer);
  ASSERT_TRUE(reader->canRead()) << reader->errorString().toStdString();
  ASSERT_EQ(reader->imageCount(), static_cast<int>(expected.size()));
  for (std::size_t f = 0; f < expected.size(); ++f) {
    QImage image = reader->read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull()) << "frame " << f << ": " << reader->errorString().toStdString();
    ASSERT_EQ(image.size(), expected[f].size());
    EXPECT_TRUE(visible(image) == visible(expected[f])) << "frame " << f;
  }
}

QImage paintIndices(QImage image, const GifAnimation& animation, const GifFrame& frame) {
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const std::uint8_t index = frame.indices[y * frame.width + x];
      // Transparent pixels keep what the picture held before, as a GIF reader does. Clearing after
      // a frame is not modelled, so the caller must pass the right starting picture.
      if (index == animation.transparentIndex) continue;
      image.setPixel(frame.left + x, frame.top + y, animation.palette[index] | 0xFF000000u);
    }
  }
  return image;
}

TEST(BrandPicturesTest, CommittedPicturesAreTheGeneratorsDrawings) {
  for (const Asset& asset : allAssets()) {
    QFile file(QStringLiteral(ARDENTIS_SOURCE_DIR "/") + QString::fromStdString(asset.path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << asset.path;
    // The comparison is byte for byte, so a different encoding of the same pixels fails too.
    EXPECT_TRUE(file.readAll() == asset.bytes)
        << asset.path << " differs from a fresh drawing: run tools/brand-pictures";
  }
}

TEST(BrandPicturesTest, AnimationLoopsWithoutSeamAndClearsEveryWave) {
  const std::vector<TetrisFrame> frames = tetrisFrames();
  ASSERT_FALSE(frames.empty());
  const Board& last = frames.back().cells;
  EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](int c) { return c == 0; }));
  // Every dropped cell leaves in a cleared row, and each clear flashes twice:
  // fourteen pieces of four cells fill seven rows of eight.
  int flashedRows = 0;
  // Seven rows clear in the whole script and each is listed in two flash frames, so the sum is 14,
  // the same as 2 * 14 * 4 / 8.
  for (const TetrisFrame& frame : frames)
    flashedRows += static_cast<int>(frame.flashingRows.size());
  EXPECT_EQ(flashedRows, 2 * 14 * 4 / kBoardColumns);
  // The first frame holds nothing but the first falling piece.
  const Board& first = frames.front().cells;
  EXPECT_EQ(std::count_if(first.begin(), first.end(), [](int c) { return c != 0; }), 4);
}

TEST(BrandPicturesTest, AnimationDecodesFrameByFrameAndLoopsForever) {
  const GifAnimation animation = tetrisAnimation();
  std::vector<QImage> expected;
  // tetrisPicture() paints each step whole, without the rectangles and clearing that the animation
  // uses.
  for (const TetrisFrame& frame : tetrisFrames()) expected.push_back(tetrisPicture(frame));
  expectDecodedAs(animation, expected);
  QByteArray bytes = writeGif(animation);
  QBuffer buffer(&bytes);
  auto reader = gifReader(buffer);
  // Qt reports -1 for an animation that repeats without end.
  EXPECT_EQ(reader->loopCount(), -1);
}

TEST(BrandPicturesTest, NoisyFrameSurvivesTableResetsAndWideCodes) {
  // Noise fills the code table many times over, so every code width and the
  // reset at 4095 codes are used.
  GifAnimation animation;
  animation.transparentIndex = 0;
  animation.width = 96;
  animation.height = 80;
  for (int i = 0; i < 256; ++i) animation.palette.push_back(qRgb(i, 255 - i, (i * 7) & 0xFF));
  GifFrame noise{0, 0, 96, 80, {}, 10, false};
  // A fixed start value gives the same noise on every run, and unsigned arithmetic wraps around by
  // definition.
  std::uint32_t state = 12345;
  for (int i = 0; i < 96 * 80; ++i) {
    state = state * 1664525u + 1013904223u;
    // Runs of repeats mixed in, so long strings are learnt too.
    noise.indices.push_back(static_cast<std::uint8_t>((state >> 24) % (i % 3 == 0 ? 256 : 4)));
  }
  animation.frames.push_back(noise);
  // 20 x 10 pixels need exactly 200 indices. This frame asks to be cleared, but none follows it,
  // so the expected pictures are not affected.
  GifFrame flat{8, 8, 20, 10, std::vector<std::uint8_t>(200, 7), 10, true};
  animation.frames.push_back(flat);
  QImage blank(96, 80, QImage::Format_ARGB32);
  blank.fill(Qt::transparent);
  const QImage first = paintIndices(blank, animation, noise);
  // The noise frame is not cleared, so the flat one is painted over it.
  expectDecodedAs(animation, {first, paintIndices(first, animation, flat)});
}

TEST(BrandPicturesTest, PicturesShowTheirColoursWhereExpected) {
  struct Probe {
    QImage image;
    QPoint at;
    QRgb colour;  // 0: transparent
  };
  const QImage logo = logoImage();
  // The disc spans 4 to 84 on both axes. (1, 1) lies outside it, (12, 44) is near its left edge
  // and clear of the wave, and (44, 22) is the centre of the sun.
  const Probe probes[] = {
      {logo, {1, 1}, 0},
      {logo, {12, 44}, qRgb(0x1F, 0x4E, 0x5F)},
      {logo, {44, 22}, qRgb(0xFF, 0xB3, 0x00)},
  };
  for (const Probe& probe : probes) {
    const QRgb got = probe.image.pixel(probe.at);
    if (probe.colour == 0) {
      // Only alpha is compared, because the colour of a fully transparent pixel has no meaning.
      EXPECT_EQ(qAlpha(got), 0);
    } else {
      EXPECT_EQ(got, probe.colour | 0xFF000000u) << probe.at.x() << "," << probe.at.y();
    }
  }
  EXPECT_EQ(logo.size(), QSize(88, 88));
}

}  // namespace
}  // namespace brand_pictures
