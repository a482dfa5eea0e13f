#include <benchmark/benchmark.h>

#include "rules/perft.h"

namespace {

using namespace quarnel::rules;

// The straightforward generator on the 12 x 12 board, from the start.
void BM_ReferencePerft(benchmark::State& state) {
  const auto pos = Position::Start(kSide2);
  const int depth = static_cast<int>(state.range(0));
  std::uint64_t nodes = 0;
  for (auto _ : state) nodes += Perft(pos, depth);
  state.counters["turns/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferencePerft)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
