// Start-up cost of the colour tables (colorsInit) and the cost of a name lookup
// (name2hex), which walks up to six tables.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pkg_colors/color_table.h"

namespace {

using pkg_colors::ColorEntry;
using pkg_colors::ColorTable;

// Registered first so it sees the process before any table exists: sorting and
// indexing all rows, then the normalisation pass.
void BM_ColorsInitFirstCall(benchmark::State& state) {
  for (auto _ : state) pkg_colors::colorsInit();
}
BENCHMARK(BM_ColorsInitFirstCall)->Iterations(1)->Unit(benchmark::kMillisecond);

// The normalisation pass over all six tables (copies, so every pass does the work).
void BM_ColorsInitNormalise(benchmark::State& state) {
  std::vector<ColorTable> copies;
  for (const ColorTable* t : pkg_colors::aCOLORS()) copies.push_back(*t);
  std::vector<ColorTable*> tables;
  for (ColorTable& t : copies) tables.push_back(&t);
  for (auto _ : state) {
    pkg_colors::colorsInit(tables);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 10722);
}
BENCHMARK(BM_ColorsInitNormalise)->Unit(benchmark::kMicrosecond);

// Building and indexing the six tables from their row lists, as the first call does.
void BM_BuildTables(benchmark::State& state) {
  std::vector<std::vector<ColorEntry>> rows;
  for (const ColorTable* t : pkg_colors::aCOLORS()) rows.push_back(t->colors);
  for (auto _ : state) {
    for (const auto& list : rows) {
      ColorTable table(list);
      benchmark::DoNotOptimize(table.name2hex.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * 10722);
}
BENCHMARK(BM_BuildTables)->Unit(benchmark::kMillisecond);

void lookup(benchmark::State& state, const std::vector<std::string>& names) {
  pkg_colors::colorsInit();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pkg_colors::name2hex(names[i]));
    if (++i == names.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Name2HexFirstTable(benchmark::State& state) { lookup(state, {"AliceBlue"}); }
BENCHMARK(BM_Name2HexFirstTable);

void BM_Name2HexLastTable(benchmark::State& state) { lookup(state, {"RAL 9010"}); }
BENCHMARK(BM_Name2HexLastTable);

// A name no table has: all six maps are asked.
void BM_Name2HexMissing(benchmark::State& state) { lookup(state, {"aliceblue"}); }
BENCHMARK(BM_Name2HexMissing);

// Every key of the registry in a shuffled order, so the caches see a realistic spread.
void BM_Name2HexAllKeys(benchmark::State& state) {
  std::vector<std::string> names;
  for (const ColorTable* t : pkg_colors::aCOLORS())
    for (const ColorEntry& e : t->colors) names.push_back(e.key);
  std::shuffle(names.begin(), names.end(), std::mt19937(7));
  lookup(state, names);
}
BENCHMARK(BM_Name2HexAllKeys);

}  // namespace

BENCHMARK_MAIN();
