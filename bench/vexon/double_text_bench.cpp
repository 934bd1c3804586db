// The shortest text of doubles against std::to_chars, which finds the same
// shortest digits in its own layout: the baseline for the digit search.

#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "vexon/double_to_decimal_char.h"
#include "vexon/value.h"

namespace {

// The generator is deterministic, so each benchmark that calls this gets the same 4096 values, and
// their timings can be compared.
std::vector<double> sampleDoubles() {
  std::vector<double> values;
  // Any fixed seed but zero would do: the shifts and xors below would keep a zero state at zero,
  // and the loop would never end.
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  while (values.size() < 4096) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double v = std::bit_cast<double>(state);
    // Raw bit patterns spread the values over the whole exponent range; those that encode an
    // infinity, a NaN or a zero are dropped and drawn again.
    if (std::isfinite(v) && v != 0) values.push_back(v);
  }
  return values;
}

void BM_DoubleToDecimalChar(benchmark::State& state) {
  const auto values = sampleDoubles();
  char buffer[vexon::DoubleToDecimalChar::kMaxChars];
  for (auto _ : state) {
    for (double v : values) {
      vexon::DoubleToDecimalChar formatter(buffer);
      formatter.toDecimal(v);
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_DoubleToDecimalChar);

void BM_StdToCharsShortest(benchmark::State& state) {
  const auto values = sampleDoubles();
  // The longest shortest form takes 24 characters, as in -2.2250738585072014e-308, so the
  // conversion cannot run out of room.
  char buffer[32];
  for (auto _ : state) {
    for (double v : values) {
      benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_StdToCharsShortest);

void BM_RenderArrayOfNumbers(benchmark::State& state) {
  std::vector<vexon::ValuePtr> elements;
  for (double v : sampleDoubles()) elements.push_back(vexon::Num::apply(v));
  const auto array = vexon::Arr::apply(std::move(elements));
  for (auto _ : state) benchmark::DoNotOptimize(array->render());
  // The vector was moved into the array, so its size is no longer usable here; this number must
  // follow the count in sampleDoubles.
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_RenderArrayOfNumbers);

}  // namespace

BENCHMARK_MAIN();
