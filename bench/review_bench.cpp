// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/search.h"
#include "game/game_review.h"
#include "game/side_search.h"
#include "rules/game_record.h"

namespace {

using namespace quarnel;

// The positions of a game the engine plays against itself at depth 7: the
// kind of game a review steps through, openings, middle game and endings.
std::vector<rules::Position> PlayedGame() {
  engine::Searcher searcher;
  std::vector<rules::Position> positions;
  rules::Position pos = rules::Position::Start(rules::kSide2);
  for (int ply = 0; ply < 120 && pos.movable.map.Count() > 0; ++ply) {
    const rules::Position turnStart = pos;
    positions.push_back(turnStart);
    // A whole turn: a capture is continued leg by leg.
    do {
      const auto result = searcher.Run(game::SearchFor(pos, 7, static_cast<std::uint64_t>(ply)));
      if (!result.hasMove) return positions;
      rules::PlayLeg(pos, game::ChosenLeg(pos, result));
    } while (pos.sideToMove == turnStart.sideToMove);
  }
  return positions;
}

// One iteration values every position of the game at the review's depth.
void BM_ReviewEvaluation(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const auto positions = PlayedGame();
  engine::Searcher searcher;
  for (auto _ : state)
    for (const auto& p : positions) benchmark::DoNotOptimize(searcher.Run(game::SearchFor(p, depth)).value);
  state.counters["positions"] = static_cast<double>(positions.size());
  state.counters["ms/position"] =
      benchmark::Counter(static_cast<double>(state.iterations() * positions.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
// The classic search at depth 8, which earlier reviews used, and at 7.
BENCHMARK(BM_ReviewEvaluation)->Arg(8)->Arg(7)->Unit(benchmark::kMillisecond)->Iterations(1);

// The review as it runs now: the timed search to a fixed depth, each
// position on the table the previous one left (the argument is the depth).
void BM_TimedReview(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const auto positions = PlayedGame();
  for (auto _ : state) {
    engine::Searcher searcher;
    for (const auto& p : positions) benchmark::DoNotOptimize(searcher.Run(game::TimedSearchFor(p, 0, depth)).value);
  }
  state.counters["positions"] = static_cast<double>(positions.size());
  state.counters["ms/position"] =
      benchmark::Counter(static_cast<double>(state.iterations() * positions.size()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_TimedReview)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
