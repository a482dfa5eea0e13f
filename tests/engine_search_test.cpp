// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include "board_text.h"
#include "engine/engine.h"
#include "random_positions.h"
#include "reference_search.h"

namespace {

using namespace quarnel;
using engine::SearchRequest;
using quarnel::testing::BoardFromRows;

// The sanitizer build runs the same checks on fewer positions.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kScale = 6;
#else
constexpr int kScale = 1;
#endif

SearchRequest RequestFor(const rules::Position& pos, int itMax, bool endgame = false) {
  SearchRequest r;
  r.board = pos.board;
  r.movable = pos.movable;
  r.itMax = itMax;
  r.cachesOn = engine::CachesFor(itMax);
  r.endgameMode = endgame;
  return r;
}

void ExpectSameAsReference(const rules::Position& pos, int itMax, bool endgame) {
  engine::Searcher searcher;
  const auto got = searcher.Run(RequestFor(pos, itMax, endgame));
  quarnel::testing::ReferenceSearch ref(itMax, engine::CachesFor(itMax), endgame);
  const auto want = ref.Run(pos.board, pos.movable);
  ASSERT_EQ(got.value, want.value) << "ItMax " << itMax;
  ASSERT_EQ(got.bestLegs, want.bestLegs) << "ItMax " << itMax;
  ASSERT_EQ(got.nodes, want.nodes) << "ItMax " << itMax;
  ASSERT_EQ(got.hasMove, !want.bestLegs.empty());
}

struct DiffCase {
  int itMax;
  int positions;
  unsigned seed;
};

class SearchAgainstReference : public ::testing::TestWithParam<DiffCase> {};

// Random positions with side 1 to move (some mid-capture, some with kings,
// some where side 1 cannot move at all), each also with the endgame table on
// when five or fewer pieces are left.
TEST_P(SearchAgainstReference, SameValueSameBestLegsSameNodeCount) {
  const auto& p = GetParam();
  for (const auto& pos : quarnel::testing::RandomPositions(p.positions / kScale, p.seed, 1)) {
    ExpectSameAsReference(pos, p.itMax, false);
    if (rules::CountPieces(pos.board) <= 5) ExpectSameAsReference(pos, p.itMax, true);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, SearchAgainstReference,
                         ::testing::Values(DiffCase{5, 160, 11}, DiffCase{6, 120, 12}, DiffCase{7, 80, 13},
                                           DiffCase{8, 40, 14}, DiffCase{9, 24, 15}),
                         [](const auto& paramInfo) { return "ItMax" + std::to_string(paramInfo.param.itMax); });

// Small endings reach the table and the caches deep in the tree.
TEST(SearchAgainstReference, KingEndingsWithTheTableAndCaches) {
  int tried = 0;
  for (const auto& pos : quarnel::testing::RandomPositions(4000 / kScale, 31, 1)) {
    const int n = rules::CountPieces(pos.board);
    if (n > 6 || n < 3) continue;
    ExpectSameAsReference(pos, 9, n <= 5);
    if (HasFatalFailure() || ++tried == 30 / kScale) return;
  }
  EXPECT_GT(tried, 0);
}

TEST(Search, ACrownedManContinuesItsCaptureAtTheSameDepth) {
  // Side 1's man on (8,5) jumps to (10,7), is crowned and must jump back over
  // (9,8). The root gives out the first jump only.
  const auto pos = rules::Position::At(
      BoardFromRows({"........", "........", "........", "........", "........", "..x.....", "...o.o..", "........"}),
      1);
  engine::Searcher s;
  const auto r = s.Run(RequestFor(pos, 2));
  ASSERT_TRUE(r.hasMove);
  EXPECT_EQ(r.move, (rules::Move{8, 5, 10, 7}));
  // Both captures happen inside depth 2's single level: nothing of side 2 is
  // left, and side 2 to move with no piece is a leaf at a = 2.
  EXPECT_EQ(r.value, 1.5);
  EXPECT_EQ(r.nodes, 3u);  // root, continuation, leaf
}

TEST(Search, InnerNodesWithoutLegsScoreAHundred) {
  // Several of side 1's legs leave side 2 with nothing to play.
  const auto blocked = rules::Position::At(
      BoardFromRows({"........", "........", "........", "........", "...x....", "x.x.....", ".o......", "o.X....."}),
      1);
  engine::Searcher s;
  const auto r = s.Run(RequestFor(blocked, 3));
  ASSERT_TRUE(r.hasMove);
  EXPECT_EQ(r.value, 100.0);
  // A side that cannot move at the root gets -100 and no leg.
  const auto none = rules::Position::At(
      BoardFromRows({"........", "........", "........", "........", "........", "........", ".....x..", "....o.o."}),
      1);
  const auto r2 = s.Run(RequestFor(none, 7));
  EXPECT_FALSE(r2.hasMove);
  EXPECT_EQ(r2.value, -100.0);
}

TEST(Search, EqualRootLegsAreAllChosenOverManySeeds) {
  engine::Searcher s;
  auto req = RequestFor(rules::Position::Start(1), 3);
  std::set<std::tuple<int, int, int, int>> chosen;
  std::vector<rules::Move> best;
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    req.seed = seed;
    const auto r = s.Run(req);
    best = r.bestLegs;
    chosen.insert({r.move.fromRow, r.move.fromCol, r.move.toRow, r.move.toCol});
    EXPECT_NE(std::find(r.bestLegs.begin(), r.bestLegs.end(), r.move), r.bestLegs.end());
  }
  ASSERT_GT(best.size(), 1u);
  EXPECT_EQ(chosen.size(), best.size());
}

TEST(Search, ALegWorseByAnyAmountIsNeverChosen) {
  // Stepping to (7,6) loses the man to (8,7); stepping to (7,4) is safe.
  const auto pos = rules::Position::At(
      BoardFromRows({"........", "........", "........", "..x.....", "........", "....o...", "........", "........"}),
      1);
  engine::Searcher s;
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    auto req = RequestFor(pos, 3);
    req.seed = seed;
    const auto r = s.Run(req);
    ASSERT_EQ(r.bestLegs.size(), 1u);
    EXPECT_EQ(r.move, (rules::Move{6, 5, 7, 4}));
  }
}

TEST(Search, RepeatingASearchGivesTheSameResultAndNodes) {
  engine::Searcher s;
  const auto positions = quarnel::testing::RandomPositions(6, 5, 1);
  std::vector<std::uint64_t> first;
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const auto r = s.Run(RequestFor(positions[i], 9));
      if (round == 0)
        first.push_back(r.nodes);
      else
        EXPECT_EQ(r.nodes, first[i]);
    }
}

TEST(Search, ProgressRisesOncePerMovablePieceToAHundred) {
  engine::Searcher s;
  std::vector<int> seen;
  s.Run(RequestFor(rules::Position::Start(1), 5), [&](int percent) { seen.push_back(percent); });
  // four men of side 1 can move at the start: 0, then 25, 50, 75, 100
  EXPECT_EQ(seen, (std::vector<int>{0, 25, 50, 75, 100}));
}

TEST(Engine, StopsARunningSearchPromptly) {
  engine::Engine e;
  std::mutex m;
  std::condition_variable cv;
  bool done = false, stopped = false;
  std::atomic<int> progress{0};
  auto req = RequestFor(rules::Position::Start(1), 30);  // far too deep to finish
  req.cachesOn = false;
  ASSERT_TRUE(e.Start(
      req, [&](int) { ++progress; },
      [&](const engine::SearchResult& r) {
        std::lock_guard lock(m);
        done = true;
        stopped = r.stopped;
        cv.notify_all();
      }));
  EXPECT_TRUE(e.Busy());
  EXPECT_FALSE(e.Start(req, {}, {}));  // one search at a time
  e.Stop();
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return done; });
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(e.Busy());
}

TEST(Engine, RunsASearchOnItsWorkerAndReportsTheLeg) {
  engine::Engine e;
  std::mutex m;
  std::condition_variable cv;
  std::optional<engine::SearchResult> result;
  const auto req = RequestFor(rules::Position::Start(1), 7);
  ASSERT_TRUE(e.Start(req, {}, [&](const engine::SearchResult& r) {
    std::lock_guard lock(m);
    result = r;
    cv.notify_all();
  }));
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return result.has_value(); });
  EXPECT_TRUE(result->hasMove);
  EXPECT_FALSE(result->stopped);
  engine::Searcher direct;
  EXPECT_EQ(direct.Run(req).nodes, result->nodes);
}

}  // namespace
