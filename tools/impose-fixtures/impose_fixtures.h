#pragma once

// Small PDF files with exact page boxes for the imposition tests and tools.

#include <optional>
#include <string>
#include <vector>

namespace impose_fixtures {

struct Box {
  double llx = 0, lly = 0, urx = 0, ury = 0;
};

struct FixturePage {
  Box media;
  std::optional<Box> trim;
  std::optional<Box> bleed;
  std::optional<Box> crop;
  int rotate = 0;
  // Fill colour of the trim area (0..1); pages are told apart by it.
  double red = 1, green = 0.6, blue = 0.2;
  // Lines of grey "words" over the trim area, like a page of text (for
  // benchmarks: flat pages compress far better than real ones).
  bool text = false;
};

constexpr double kPointsPerMm = 72.0 / 25.4;

// A page of w by h millimetres whose media box is `bleedMm` larger on every side.
FixturePage pageMm(double widthMm, double heightMm, double bleedMm = 0, int rotate = 0);

// The fill colour used for page `index` by pagesMm, distinct for index < 64.
void pageColour(int index, double& red, double& green, double& blue);

// n pages of the same size, each filled with pageColour(i).
std::vector<FixturePage> pagesMm(int count, double widthMm, double heightMm, double bleedMm = 0,
                                 int rotate = 0);

// The bytes of a PDF file with these pages. Each page paints its media box
// light blue, its trim area in its colour, a black square at the trim's
// top-left corner and a red one at its bottom-right.
std::string makePdf(const std::vector<FixturePage>& pages);

void writeFile(const std::string& path, const std::string& bytes);

}  // namespace impose_fixtures
