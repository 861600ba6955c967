// Throughput of number reading on the token mix of PDF files (object numbers,
// coordinates, widths, matrix entries), against std::from_chars on the same tokens.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pkg_core/int_extension.h"
#include "pkg_core/number_text.h"
#include "pkg_core/string_extension.h"

namespace {

// Number tokens as the benchmarks read them. The views point into text's own buffer, so text must
// not change once they exist, and a copied Tokens would have views into the source's text.
// makeTokens fills both, integers() and reals() each keep one set for the whole process, and the
// benchmarks only read them.
struct Tokens {
  std::string text;                     // all tokens, blank separated
  std::vector<std::string_view> views;  // into text
};

// The fixed seed makes the same 100,000 tokens on each run, so that timings of separate runs can
// be compared.
Tokens makeTokens(bool reals) {
  std::mt19937 rng(42);
  std::vector<std::string> parts;
  std::uniform_int_distribution<int> small(0, 999), big(0, 2000000);
  std::uniform_real_distribution<double> coord(-1000.0, 1000.0);
  for (int i = 0; i < 100000; ++i) {
    if (!reals) {
      // Every third token is drawn from 0 to 2,000,000, the others from 0 to 999.
      parts.push_back(std::to_string(i % 3 == 0 ? big(rng) : small(rng)));
    } else {
      switch (i % 4) {
        case 0:
          parts.push_back(std::to_string(small(rng)));
          break;   // "0", "612"
        case 1: {  // "-12.75", "595.276"
          char buf[32];
          // Three decimals in this range need at most 9 characters ("-1000.000"), so the buffer
          // cannot run out and r.ec is not checked.
          auto r = std::to_chars(buf, buf + 32, coord(rng), std::chars_format::fixed, 3);
          parts.emplace_back(buf, r.ptr);
          break;
        }
        case 2: {  // ".5"
          std::string s = std::to_string(small(rng));
          s.insert(s.begin(), '.');
          parts.push_back(std::move(s));
          break;
        }
        default:
          parts.push_back(pkg_core::doubleToString(coord(rng)));  // full precision
      }
    }
  }
  Tokens t;
  for (const auto& p : parts) {
    t.text += p;
    t.text += ' ';
  }
  std::size_t pos = 0;
  // A second pass, because appending to text can move its buffer and leave earlier views dangling.
  // For "612" and "7" the text is "612 7 ", with views at 0 (length 3) and 4 (length 1).
  for (const auto& p : parts) {
    t.views.emplace_back(t.text.data() + pos, p.size());
    pos += p.size() + 1;
  }
  return t;
}

const Tokens& integers() {
  // Built on the first call, which the benchmarks make before their timed loop.
  static const Tokens t = makeTokens(false);
  return t;
}
const Tokens& reals() {
  static const Tokens t = makeTokens(true);
  return t;
}

void BM_ToInt(benchmark::State& state) {
  const Tokens& t = integers();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (auto v : t.views) sum += pkg_core::StringExtension::toInt(v);
    benchmark::DoNotOptimize(sum);
  }
  // text.size() counts the blank after each token too, so the rate is slightly above that of the
  // digits alone, equally for each benchmark on the same tokens.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.text.size()));
}

void BM_ToDouble(benchmark::State& state) {
  const Tokens& t = reals();
  for (auto _ : state) {
    double sum = 0;
    for (auto v : t.views) sum += pkg_core::StringExtension::toDouble(v);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.text.size()));
}

// The mix the reader sees on a real number token: integer first, then real.
void BM_ToIntOnReals(benchmark::State& state) {
  const Tokens& t = reals();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (auto v : t.views) sum += pkg_core::StringExtension::toInt(v);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.text.size()));
}

void BM_FromCharsReference(benchmark::State& state) {
  const Tokens& t = reals();
  for (auto _ : state) {
    double sum = 0;
    for (auto v : t.views) {
      double d = 0;
      // On failure from_chars leaves d at 0, so such a token adds nothing to the sum.
      std::from_chars(v.data(), v.data() + v.size(), d);
      sum += d;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.text.size()));
}

void BM_TryParseBytes(benchmark::State& state) {
  const std::vector<std::string> sizes{"1.5 KiB", "2MB", "10 kb", " 3 GiB ", "512", "5 bits"};
  for (auto _ : state) {
    std::int64_t sum = 0;
    // A text that gives no value counts as 0.
    for (const auto& s : sizes) sum += pkg_core::IntExtension::tryParseBytes(s).value_or(0);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_DoubleToString(benchmark::State& state) {
  const Tokens& t = reals();
  std::vector<double> values;
  // Parsed before the timed loop, so that only the writing is measured.
  for (auto v : t.views) values.push_back(pkg_core::StringExtension::toDouble(v));
  std::string out;
  for (auto _ : state) {
    // clear() keeps the capacity in practice, so later passes append without growing the string
    // again.
    out.clear();
    for (double d : values) pkg_core::appendDouble(out, d);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

BENCHMARK(BM_ToInt);
BENCHMARK(BM_ToDouble);
BENCHMARK(BM_ToIntOnReals);
BENCHMARK(BM_FromCharsReference);
BENCHMARK(BM_TryParseBytes);
BENCHMARK(BM_DoubleToString);

}  // namespace

BENCHMARK_MAIN();
