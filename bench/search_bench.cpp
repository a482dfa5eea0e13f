// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include "bench/suite.h"
#include "engine/search.h"
#include "reference_search.h"
#include "rules/picture.h"

namespace {

using namespace quarnel;

engine::SearchRequest RequestFor(const bench::SuitePosition& p, int itMax) {
  engine::SearchRequest r;
  // The result is dereferenced unchecked, so the rows must form a picture that parses.
  r.board = *rules::BoardFromPicture(p.rows);
  r.movable = rules::FindMovable(rules::kSide1, r.board);
  r.itMax = itMax;
  r.cachesOn = engine::CachesFor(itMax);
  return r;
}

// One iteration searches every suite position once at the given depth.
void BM_SearchSuite(benchmark::State& state) {
  const int itMax = static_cast<int>(state.range(0));
  // Built before timing starts; the one searcher then serves every position in turn.
  engine::Searcher searcher;
  std::uint64_t nodes = 0;
  for (auto _ : state)
    for (const auto& p : bench::kSuite) nodes += searcher.Run(RequestFor(p, itMax)).nodes;
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
  // kIsRate gives searches per second and kInvert turns that into seconds per search. If one
  // iteration over the 15 positions takes 3 s, 15 / 3 = 5 a second becomes 0.2 s, or 200 ms.
  state.counters["ms/search"] =
      benchmark::Counter(static_cast<double>(state.iterations() * std::size(bench::kSuite)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_SearchSuite)->Arg(7)->Arg(9)->Arg(10)->Arg(11)->Unit(benchmark::kMillisecond)->Iterations(1);

// The literal model of the same search, for the speed-up figure.
void BM_ReferenceSuite(benchmark::State& state) {
  const int itMax = static_cast<int>(state.range(0));
  std::uint64_t nodes = 0;
  for (auto _ : state)
    for (const auto& p : bench::kSuite) {
      const auto r = RequestFor(p, itMax);
      // A new model is built for each position, inside the timed loop. It takes its depth, cache
      // setting, board and moves from the same RequestFor as the engine's benchmark, so at an
      // equal depth both are given the same searches.
      testing::ReferenceSearch ref(itMax, r.cachesOn, false);
      nodes += ref.Run(r.board, r.movable).nodes;
    }
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceSuite)->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
