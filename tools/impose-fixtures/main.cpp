// impose-fixtures OUTDIR [PAGES]: writes one input PDF per format of the
// imposition table, with bleed and rotated variants, for manual runs of
// impose-run; with PAGES also a5_<PAGES>.pdf of that many A5 pages of
// text-like lines (for the memory and speed figures of long jobs).
#include <filesystem>
#include <iostream>

#include "impose_fixtures.h"

using namespace impose_fixtures;

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: impose-fixtures OUTDIR [PAGES]\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  struct Item {
    const char* name;
    int pages;
    double w, h, bleed;
    int rotate;
  };
  const Item items[] = {
      {"a4", 3, 210, 297, 0, 0},          {"twee_derde_liggend", 4, 210, 99, 0, 0},
      {"strook", 7, 210, 50, 0, 0},       {"a5", 3, 148, 210, 3, 0},
      {"strook_klein", 7, 140, 50, 0, 0}, {"twee_derde", 4, 99, 210, 0, 0},
      {"50x70", 19, 50, 70, 0, 0},        {"70x50", 19, 70, 50, 0, 0},
      {"a4_lying", 1, 297, 210, 0, 0},    {"square100", 1, 100, 100, 0, 0},
      {"a5_rot90", 2, 148, 210, 0, 90},   {"a5_rot180", 2, 148, 210, 0, 180},
      {"a4_rot270", 1, 210, 297, 3, 270}, {"a5_100pages", 100, 148, 210, 0, 0},
  };
  for (const Item& item : items) {
    writeFile((dir / (std::string(item.name) + ".pdf")).string(),
              makePdf(pagesMm(item.pages, item.w, item.h, item.bleed, item.rotate)));
  }
  if (argc == 3) {
    const int pages = std::stoi(argv[2]);
    auto a5 = pagesMm(pages, 148, 210);
    for (auto& page : a5) page.text = true;
    writeFile((dir / ("a5_" + std::to_string(pages) + ".pdf")).string(), makePdf(a5));
  }
  std::cout << "wrote " << std::size(items) << " files to " << dir.string() << "\n";
  return 0;
}
