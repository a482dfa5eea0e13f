// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include "engine/perft.h"
#include "rules/perft.h"

namespace {

using namespace quarnel;

// The engine's bitboard counter from the start position.
void BM_Perft(benchmark::State& state) {
  // Converted once, before the timed loop, so that only the counting itself is measured.
  const auto start = engine::FromBoard(rules::Board::Start());
  const int depth = static_cast<int>(state.range(0));
  std::uint64_t turns = 0;
  for (auto _ : state) turns += engine::Perft(start, rules::kSide2, depth);
  // The sum covers every iteration and kIsRate divides it by the time they took, so the figure
  // does not depend on how many iterations ran.
  state.counters["turns/s"] = benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Perft)->Arg(9)->Arg(11)->Unit(benchmark::kMillisecond);

// The straightforward counter on the 12 x 12 board, for comparison.
void BM_ReferencePerft(benchmark::State& state) {
  const auto pos = rules::Position::Start(rules::kSide2);
  const int depth = static_cast<int>(state.range(0));
  std::uint64_t turns = 0;
  for (auto _ : state) turns += rules::Perft(pos, depth);
  state.counters["turns/s"] = benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
}
// Depth 8 is not among the engine's depths above, so compare the two counters by turns/s and not
// by their milliseconds.
BENCHMARK(BM_ReferencePerft)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
