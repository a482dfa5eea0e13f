// SPDX-License-Identifier: GPL-3.0-or-later
// The timed search of the master level: nodes per second and the depth it
// completes in one second, from the start and from each benchmark position.
// The second is the searching thread's processor time, so that the figures
// do not fall when other programs share the machine.
#include <benchmark/benchmark.h>

#include "bench/suite.h"
#include "engine/search.h"
#include "engine/strong_search.h"
#include "rules/picture.h"

namespace {

using namespace quarnel;

void BM_TimedSecond(benchmark::State& state) {
  const auto& entry = bench::kSuite[state.range(0)];
  engine::SearchRequest request;
  request.board = *rules::BoardFromPicture(entry.rows);
  request.movable = rules::FindMovable(rules::kSide1, request.board);
  request.timed = true;
  request.timeMs = 1000;
  engine::SearchResult result;
  for (auto _ : state) {
    engine::Searcher searcher;  // a fresh table: the first search of a game
    searcher.SetTimedClock(engine::strong::ThreadCpuMilliseconds);
    result = searcher.Run(request);
  }
  state.SetLabel(entry.name);
  state.counters["depth"] = result.depth;
  state.counters["nodes/s"] =
      benchmark::Counter(static_cast<double>(result.nodes) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TimedSecond)
    ->DenseRange(0, static_cast<int>(std::size(bench::kSuite)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
