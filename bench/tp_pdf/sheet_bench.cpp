// One A4 sheet carrying a 1190x1684 page image, as the imposition run writes
// it: decode the PNG, compress RGB and mask, lay out, serialise. The zlib
// reference deflates the same RGB pixels once at level 6.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tp_pdf/widgets.h"

namespace {

// Times a full sheet build, a bare PNG decode and a plain zlib deflate over the same two synthetic
// images, so the three costs can be compared. The benchmark argument picks the image: 0 is
// text-like, 1 is photo-like. Pixels are generated once, encoded to PNG once, and then shared
// through function-local statics, which each benchmark touches before its timing loop so that the
// setup is not measured. The generators use fixed seeds, so repeated runs of one build work on
// identical input.
constexpr int kWidth = 1190;
constexpr int kHeight = 1684;

// Black glyph-like strokes on white, in lines.
std::vector<std::uint8_t> textLikePixels() {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3, 255);
  std::mt19937 random(7);
  // Lines start every 28 rows and strokes fill 16 of them, leaving 12 white rows between. The last
  // line starts at row 1564.
  for (int line = 80; line + 20 < kHeight - 80; line += 28) {
    for (int x = 90; x < kWidth - 90;) {
      int word = 20 + static_cast<int>(random() % 60);
      // A word is 20 to 79 pixels wide. The bound cuts the last one at the right margin, column
      // 1100.
      for (int gx = x; gx < std::min(x + word, kWidth - 90); ++gx) {
        for (int gy = line; gy < line + 16; ++gy) {
          if ((random() % 100) < 35) {
            std::size_t i = (static_cast<std::size_t>(gy) * kWidth + gx) * 3;
            // This second draw happens only for inked pixels, so changing the 35 percent density
            // also shifts every later random value, word widths included.
            rgb[i] = rgb[i + 1] = rgb[i + 2] = static_cast<std::uint8_t>(random() % 60);
          }
        }
      }
      x += word + 12;
    }
  }
  return rgb;
}

// Smooth colour gradients with sensor-like noise.
std::vector<std::uint8_t> photoLikePixels() {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * kHeight * 3);
  std::mt19937 random(11);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 3;
      double fx = x / double(kWidth), fy = y / double(kHeight);
      // One value from -8 to 7 shared by all three channels, so the noise changes brightness
      // rather than hue.
      int noise = static_cast<int>(random() % 16) - 8;
      rgb[i] = static_cast<std::uint8_t>(
          std::clamp(int(128 + 100 * std::sin(6 * fx + fy)) + noise, 0, 255));
      rgb[i + 1] =
          static_cast<std::uint8_t>(std::clamp(int(128 + 90 * std::cos(5 * fy)) + noise, 0, 255));
      // Clamping matters here: at the top left the product is 0, and noise of -8 would otherwise
      // wrap to 248 in the byte.
      rgb[i + 2] = static_cast<std::uint8_t>(std::clamp(int(255 * fx * fy) + noise, 0, 255));
    }
  }
  return rgb;
}

std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t>& rgb) {
  // Zero-filling matters because libpng's simplified API expects a null opaque pointer and no
  // flags before the fields below are set.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only computes the encoded size. The second call writes into a buffer
  // of that size. A row stride of 0 means rows are tightly packed.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
  std::vector<std::uint8_t> out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr);
  out.resize(size);
  return out;
}

// The first call builds both images whichever kind is asked for. The references stay valid until
// the program ends, so callers can hold them across iterations.
const std::vector<std::uint8_t>& pixels(int kind) {
  static const std::vector<std::uint8_t> text = textLikePixels();
  static const std::vector<std::uint8_t> photo = photoLikePixels();
  return kind == 0 ? text : photo;
}

const std::vector<std::uint8_t>& pagePng(int kind) {
  static const std::vector<std::uint8_t> text = encodePng(pixels(0));
  static const std::vector<std::uint8_t> photo = encodePng(pixels(1));
  return kind == 0 ? text : photo;
}

std::unique_ptr<tp_pdf::Widget> mark(double left, double top, double length) {
  return std::make_unique<tp_pdf::Positioned>(
      left, top,
      std::make_unique<tp_pdf::CustomPaint>([length](tp_pdf::PdfGraphics& g, tp_pdf::PdfPoint) {
        // The painter captures length by value because it can run after this function has
        // returned. The line width equals 0.2 mm at the points-per-millimetre factor used for the
        // sheet.
        g.moveTo(0, 100);
        g.lineTo(length, 100);
        g.setStrokeColor(tp_pdf::PdfColor::black());
        g.setLineWidth(0.5669291338582678);
        g.strokePath();
      }));
}

void BM_A4Sheet(benchmark::State& state) {
  using namespace tp_pdf;
  const auto& png = pagePng(static_cast<int>(state.range(0)));
  // PDF points per millimetre, 72 / 25.4.
  const double mm = 2.834645669291339;
  const double w = 210 * mm, h = 297 * mm;
  std::size_t bytes = 0;
  for (auto _ : state) {
    Document document;
    // Built inside the loop on a fresh copy of the bytes, so no iteration reuses an earlier image
    // object.
    auto image = std::make_shared<MemoryImage>(Bytes(png.begin(), png.end()));
    // The width is the tighter limit: 200/210 = 0.952 against 289.5/297 = 0.975. The image
    // therefore becomes 200 mm wide and about 282.9 mm high.
    const double s = std::min((w - 10 * mm) / w, (h - 7.5 * mm) / h);
    // The builder captures by reference, so it has to run while this iteration's image and scale
    // are alive.
    document.addPage(
        std::make_unique<Page>(PageTheme{PdfPageFormat::a4().copyWith(w, h)}, [&](const Context&) {
          std::vector<std::unique_ptr<Widget>> children;
          children.push_back(std::make_unique<Positioned>(
              5 * mm, 7.5 * mm,
              std::make_unique<Image>(image, BoxFit::fitWidth, Alignment::center(), w * s, h * s)));
          for (double edge : {7.5 * mm, 7.5 * mm + h * s}) {
            children.push_back(mark(0, edge, 3 * mm));
            // The right-hand marks start at 5 + 200 + 2 = 207 mm and run 3 mm to the sheet edge,
            // mirroring the length of the left ones.
            children.push_back(mark(5 * mm + w * s + 2 * mm, edge, w - (5 * mm + w * s + 2 * mm)));
          }
          return std::make_unique<FullPage>(true, std::make_unique<Stack>(std::move(children)));
        }));
    Bytes pdf = document.save();
    bytes = pdf.size();
    benchmark::DoNotOptimize(pdf.data());
  }
  state.counters["pdf_bytes"] = static_cast<double>(bytes);
  state.SetLabel(state.range(0) == 0 ? "text-like" : "photo-like");
}
// Iterations are judged by wall-clock time instead of the main thread's CPU time.
BENCHMARK(BM_A4Sheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page image's PNG decode alone (part of every sheet).
void BM_DecodePng(benchmark::State& state) {
  const auto& png = pagePng(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto planes = tp_pdf::decodePng(png);
    benchmark::DoNotOptimize(planes->rgb.data());
  }
  state.SetLabel(state.range(0) == 0 ? "text-like" : "photo-like");
}
BENCHMARK(BM_DecodePng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: one zlib level-6 deflate of the sheet image's RGB pixels.
void BM_ZlibReference(benchmark::State& state) {
  const auto& rgb = pixels(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> out(compressBound(rgb.size()));
  for (auto _ : state) {
    // compress2 reads this as the buffer's capacity and overwrites it with the compressed length,
    // so it is reset on each pass.
    uLongf size = out.size();
    compress2(out.data(), &size, rgb.data(), rgb.size(), 6);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(state.range(0) == 0 ? "text-like" : "photo-like");
}
BENCHMARK(BM_ZlibReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
