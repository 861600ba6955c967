/*
 * Builds simple PDF files in memory from page descriptions and writes bytes to disk. Page sizes
 * come in as millimetres and are turned into boxes in points, each page in a run getting a colour
 * from its index. The PDF builder then draws every page as plain rectangles and lays out the
 * objects, cross-reference table and trailer in one string. Output depends only on the input
 * pages, so equal pages give equal bytes.
 */
#include "impose_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace impose_fixtures {
namespace {

// Fixed notation, since PDF numbers allow no exponent. Trailing zeros go first, then a bare point:
// 2.500000 becomes 2.5 and 10.000000 becomes 10. A tiny negative value would end as -0 and is
// written as 0.
std::string num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string boxText(const Box& b) {
  return "[" + num(b.llx) + " " + num(b.lly) + " " + num(b.urx) + " " + num(b.ury) + "]";
}

std::string rect(double x, double y, double w, double h) {
  return num(x) + " " + num(y) + " " + num(w) + " " + num(h) + " re f\n";
}

}  // namespace

FixturePage pageMm(double widthMm, double heightMm, double bleedMm, int rotate) {
  const double w = widthMm * kPointsPerMm, h = heightMm * kPointsPerMm, b = bleedMm * kPointsPerMm;
  FixturePage page;
  // The media box grows by the bleed on each side: 100 mm wide with 3 mm bleed gives 106 mm, with
  // the trim from 3 to 103.
  page.media = {0, 0, w + 2 * b, h + 2 * b};
  page.trim = Box{b, b, b + w, b + h};
  if (b > 0) page.bleed = page.media;
  page.rotate = rotate;
  return page;
}

// The index is read as base-4 digits, red lowest: 27 is 3 + 2*4 + 1*16, giving 0.9, 0.65 and 0.4.
// Colours repeat from index 64.
void pageColour(int index, double& red, double& green, double& blue) {
  // Four levels per channel: 64 distinct colours, far enough apart to survive
  // resampling.
  red = 0.15 + 0.25 * (index % 4);
  green = 0.15 + 0.25 * ((index / 4) % 4);
  blue = 0.15 + 0.25 * ((index / 16) % 4);
}

std::vector<FixturePage> pagesMm(int count, double widthMm, double heightMm, double bleedMm,
                                 int rotate) {
  std::vector<FixturePage> pages;
  for (int i = 0; i < count; ++i) {
    FixturePage page = pageMm(widthMm, heightMm, bleedMm, rotate);
    pageColour(i, page.red, page.green, page.blue);
    pages.push_back(page);
  }
  return pages;
}

std::string makePdf(const std::vector<FixturePage>& pages) {
  std::vector<std::string> objects;  // object i+1
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("");  // the page tree, filled in below
  std::string kids;
  for (const FixturePage& p : pages) {
    const Box t = p.trim.value_or(p.media);
    const double tw = t.urx - t.llx, th = t.ury - t.lly;
    // Corner marks are 20 points, or a quarter of the shorter side on small pages. Black at top
    // left and red at bottom right make a turned page recognisable.
    const double mark = std::min({20.0, tw / 4, th / 4});
    std::string content =
        "q\n0.8 0.9 1 rg\n" +
        rect(p.media.llx, p.media.lly, p.media.urx - p.media.llx, p.media.ury - p.media.lly) +
        num(p.red) + " " + num(p.green) + " " + num(p.blue) + " rg\n" + rect(t.llx, t.lly, tw, th) +
        "0 0 0 rg\n" + rect(t.llx, t.ury - mark, mark, mark) + "1 0 0 rg\n" +
        rect(t.urx - mark, t.lly, mark, mark);
    if (p.text) {
      // Word lengths from a small linear congruential sequence: the same
      // file every time.
      unsigned seed = static_cast<unsigned>(p.red * 1000 + p.green * 100 + p.blue * 10);
      content += "0.15 0.15 0.2 rg\n";
      for (double y = t.ury - 2 * mark; y > t.lly + mark; y -= 11) {
        for (double x = t.llx + 20; x < t.urx - 40;) {
          seed = seed * 1103515245u + 12345u;
          const double w = 8 + (seed >> 16) % 40;
          content += rect(x, y, w, 6.5);
          x += w + 4;
        }
      }
    }
    content += "Q\n";
    // The page is pushed before its content, so the first page is object 3 and its content 4.
    // Swapping the pushes breaks these references.
    const int contentId = static_cast<int>(objects.size()) + 2;
    const int pageId = contentId - 1;
    std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox " + boxText(p.media);
    if (p.trim) page += " /TrimBox " + boxText(*p.trim);
    if (p.bleed) page += " /BleedBox " + boxText(*p.bleed);
    if (p.crop) page += " /CropBox " + boxText(*p.crop);
    if (p.rotate != 0) page += " /Rotate " + std::to_string(p.rotate);
    page += " /Resources << >> /Contents " + std::to_string(contentId) + " 0 R >>";
    objects.push_back(page);
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "endstream");
    kids += std::to_string(pageId) + " 0 R ";
  }
  // Slot 1 was reserved so the page tree stays object 2, which the catalog and every page already
  // name.
  objects[1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";

  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so the offset points at its number.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t off : offsets) {
    char line[32];
    // Each entry must be exactly 20 bytes, including the space before the newline, because readers
    // find entries by position.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
  // Binary mode keeps newlines untranslated; otherwise the byte offsets in the PDF would shift.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace impose_fixtures
