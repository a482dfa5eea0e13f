// SPDX-License-Identifier: GPL-3.0-or-later
// The timed search: its turns are exactly the rules' turns, it finds wins
// and shots in small positions, its table agrees with what it answered, and
// it stops when told to or when its clock says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "board_text.h"
#include "engine/search.h"
#include "engine/strong_search.h"
#include "random_positions.h"
#include "rules/picture.h"

namespace {

using namespace quarnel;
namespace strong = engine::strong;

// Every whole turn by the rules, one leg at a time, as the visited cells
// and the board it leaves.
void RulesTurns(const rules::Position& pos, std::vector<int>& path,
                std::set<std::pair<std::vector<int>, decltype(rules::Board{}.cells)>>& out) {
  const int side = pos.sideToMove;
  rules::ForEachLeg(pos.board, pos.movable, side, [&](int, const rules::Move& m) {
    rules::Position next = pos;
    const bool passed = rules::PlayLeg(next, m);
    if (path.empty()) path.push_back(engine::SquareOf(m.fromRow, m.fromCol));
    path.push_back(engine::SquareOf(m.toRow, m.toCol));
    if (passed) {
      out.insert({path, next.board.cells});
    } else {
      RulesTurns(next, path, out);
    }
    path.pop_back();
    if (path.size() == 1) path.clear();
    return true;
  });
}

TEST(TimedSearchTurns, AreExactlyTheTurnsOfTheRules) {
  int captures = 0;
  for (const auto& pos : quarnel::testing::RandomPositions(600, 33)) {
    std::set<std::pair<std::vector<int>, decltype(rules::Board{}.cells)>> expected, generated;
    std::vector<int> path;
    RulesTurns(pos, path, expected);
    strong::TurnList list;
    strong::GenerateTurns(engine::FromBoard(pos.board), pos.sideToMove, engine::FromMap(pos.movable.map),
                          pos.movable.captureDue, list);
    for (int i = 0; i < list.count; ++i) {
      const auto& t = list.turns[i];
      generated.insert({std::vector<int>(t.path.begin(), t.path.begin() + t.length), engine::ToBoard(t.after).cells});
      EXPECT_EQ(t.capture, pos.movable.captureDue);
    }
    captures += pos.movable.captureDue;
    ASSERT_EQ(generated, expected) << rules::PictureOf(pos.board) << "side " << pos.sideToMove;
  }
  EXPECT_GT(captures, 50);  // the sample holds enough captures to mean something
}

strong::Request RequestFor(const rules::Board& board, int side) {
  strong::Request r;
  r.position = engine::FromBoard(board);
  r.side = side;
  const auto m = engine::Movable(r.position, side);
  r.movable = m.pieces;
  r.captureDue = m.captureDue;
  return r;
}

rules::Board Picture(std::array<const char*, 8> rows) {
  auto b = rules::BoardFromPicture(rows);
  EXPECT_TRUE(b.has_value());
  return b.value_or(rules::Board::Empty());
}

TEST(TimedSearch, WinsThreeKingsAgainstOneAndSeesTheLossFromTheOtherSide) {
  const auto board =
      Picture({"........", "........", "...X....", "....X...", ".....X..", "........", "........", "....O..."});
  strong::Searcher searcher(16);
  auto r = RequestFor(board, 1);
  r.nodeLimit = 3'000'000;
  const auto won = searcher.Run(r);
  ASSERT_TRUE(won.hasMove);
  EXPECT_TRUE(strong::IsWinScore(won.score) && won.score > 0) << won.score << " at depth " << won.depth;

  searcher.Clear();
  auto other = RequestFor(board, 2);
  other.nodeLimit = 3'000'000;
  const auto lost = searcher.Run(other);
  EXPECT_TRUE(strong::IsWinScore(lost.score) && lost.score < 0) << lost.score;
}

// A position the game has already seen counts as a draw when a line of king
// moves comes back to it: three kings against one, with every king move but
// one (not the best) leading back to the game's past, take that one, and
// with all of them in the past the value is a draw.
TEST(TimedSearch, AReturnToAPositionOfTheGameIsADraw) {
  const auto board =
      Picture({"........", "........", "...X....", "....X...", ".....X..", "........", "........", "....O..."});
  strong::Searcher searcher(16);
  auto r = RequestFor(board, 1);
  r.maxDepth = 5;
  const auto free = searcher.Run(r);
  ASSERT_TRUE(free.hasMove);
  ASSERT_GT(free.score, 100);

  strong::TurnList turns;
  strong::GenerateTurns(r.position, 1, turns);
  ASSERT_GT(turns.count, 2);
  const auto other = std::find_if(turns.turns.begin(), turns.turns.begin() + turns.count, [&](const strong::Turn& t) {
    return t.From() != free.best.From() || t.To() != free.best.To();
  });
  for (int i = 0; i < turns.count; ++i)
    if (&turns.turns[i] != &*other) r.earlier.push_back(strong::Searcher::Key(turns.turns[i].after, 2));
  searcher.Clear();
  const auto steered = searcher.Run(r);
  EXPECT_EQ(steered.best.From(), other->From());
  EXPECT_EQ(steered.best.To(), other->To());

  r.earlier.push_back(strong::Searcher::Key(other->after, 2));
  searcher.Clear();
  EXPECT_EQ(searcher.Run(r).score, 0);
}

// Side 1 gives a man on (6,5): whichever side-2 man takes it opens a double
// jump for one of the men on row 4, two for one.
TEST(TimedSearch, FindsTheShot) {
  const auto board =
      Picture({".....x..", "x...x...", ".x......", "........", ".o.o....", "........", "........", "......o."});
  strong::Searcher searcher(16);
  auto r = RequestFor(board, 1);
  r.maxDepth = 6;
  const auto found = searcher.Run(r);
  ASSERT_TRUE(found.hasMove);
  EXPECT_EQ(found.best.From(), engine::SquareOf(5, 4));
  EXPECT_EQ(found.best.To(), engine::SquareOf(6, 5));
  EXPECT_GE(found.score, 80) << "a man ahead after the shot, or won";
  ASSERT_GE(found.line.size(), 3u);
  EXPECT_EQ(found.line[2].length, 3) << "the double jump is the line's third turn";
}

TEST(TimedSearch, TableHoldsTheRootAnswerAndARepeatedSearchAgrees) {
  const auto start = rules::Board::Start();
  strong::Searcher searcher(18);
  auto r = RequestFor(start, 1);
  r.maxDepth = 9;
  const auto first = searcher.Run(r);
  const auto probe = searcher.Lookup(r.position, 1);
  ASSERT_TRUE(probe.found);
  EXPECT_EQ(probe.depth, first.depth);
  EXPECT_EQ(probe.bound, 3);
  EXPECT_EQ(probe.score, first.score);

  // Late quiet turns are searched shallower first, and which turns come late
  // follows the order the kept table gives: the second search may prune a
  // little differently, never by more than a few hundredths of a man.
  const auto again = searcher.Run(r);
  EXPECT_NEAR(again.score, first.score, 5);
  EXPECT_LT(again.nodes, first.nodes) << "the kept table shortens the second search";

  // Every turn of the line is legal from the position before it.
  rules::Position pos = rules::Position::At(start, rules::kSide1);
  for (const auto& t : first.line) {
    for (int i = 1; i < t.length; ++i) {
      const rules::Move leg{engine::RowOf(t.path[i - 1]), engine::ColOf(t.path[i - 1]), engine::RowOf(t.path[i]),
                            engine::ColOf(t.path[i])};
      ASSERT_NE(rules::LegalKindOf(pos.board, pos.movable, pos.sideToMove, leg), 0);
      rules::PlayLeg(pos, leg);
    }
  }
}

TEST(TimedSearch, AStopAlreadyAskedForEndsAtOnceWithALegalTurn) {
  strong::Searcher searcher(16);
  std::atomic<bool> stop{true};
  const auto r = RequestFor(rules::Board::Start(), 1);
  const auto found = searcher.Run(r, &stop);
  EXPECT_TRUE(found.stopped);
  EXPECT_TRUE(found.hasMove);
  EXPECT_LE(found.nodes, 2048u);
}

TEST(TimedSearch, AStopFromAnotherThreadEndsAnUnlimitedSearch) {
  strong::Searcher searcher(16);
  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  // A clock that reports the search has begun, and otherwise never moves.
  searcher.SetClock([&] {
    started = true;
    return std::int64_t{0};
  });
  std::thread stopper([&] {
    while (!started) std::this_thread::yield();
    stop = true;
  });
  const auto found = searcher.Run(RequestFor(rules::Board::Start(), 1), &stop);
  stopper.join();
  EXPECT_TRUE(found.stopped);
  EXPECT_TRUE(found.hasMove);
}

// A fake clock that jumps 40 ms per reading: the search must give up within a
// few readings of its 100 ms budget, whatever the machine's speed.
TEST(TimedSearch, TheBudgetIsKeptByTheClockItIsGiven) {
  strong::Searcher searcher(16);
  std::int64_t now = 0;
  int readings = 0;
  searcher.SetClock([&] {
    ++readings;
    return now += 40;
  });
  auto r = RequestFor(rules::Board::Start(), 1);
  r.timeMs = 100;
  const auto found = searcher.Run(r);
  EXPECT_TRUE(found.hasMove);
  EXPECT_FALSE(found.stopped);
  EXPECT_LE(readings, 6);
}

TEST(TimedSearch, ASingleTurnIsAnsweredAtOnceWhenAskedTo) {
  // Side 1 must take: one capture only.
  const auto board =
      Picture({".x......", "........", "........", "........", ".x......", "..o.....", "........", "........"});
  strong::Searcher searcher(16);
  auto r = RequestFor(board, 1);
  r.quickWhenForced = true;
  const auto found = searcher.Run(r);
  EXPECT_EQ(found.legalTurns, 1);
  EXPECT_EQ(found.depth, 1);
}

TEST(TimedSearchThroughTheGame, AnswersWithTheFirstLegOfItsTurnInRowsAndColumns) {
  engine::Searcher searcher;
  engine::SearchRequest r;
  r.board = Picture({".....x..", "x...x...", ".x......", "........", ".o.o....", "........", "........", "......o."});
  r.movable = rules::FindMovable(rules::kSide1, r.board);
  r.timed = true;
  r.timeMs = 0;
  r.maxDepth = 6;
  const auto found = searcher.Run(r);
  ASSERT_TRUE(found.hasMove);
  EXPECT_EQ(found.move, (rules::Move{5, 4, 6, 5}));
  EXPECT_GE(found.value, 0.8);
  ASSERT_GE(found.line.size(), 3u);
  EXPECT_EQ(found.line[2].size(), 2u);
  EXPECT_EQ(found.line[2][0].fromRow, 4);
}

// The game's searcher passes the clock it is given to the timed search: a
// clock that jumps a minute a reading ends a search of a ten-second budget
// after its first reading; on the wall clock it would run for ten seconds
// (the node limit is only there so that a failure ends).
TEST(TimedSearchThroughTheGame, MeasuresItsBudgetOnTheClockItIsGiven) {
  engine::Searcher searcher;
  std::int64_t now = 0;
  searcher.SetTimedClock([&] { return now += 60'000; });
  engine::SearchRequest r;
  r.board = rules::Board::Start();
  r.movable = rules::FindMovable(rules::kSide1, r.board);
  r.timed = true;
  r.timeMs = 10'000;
  r.nodeLimit = 20'000'000;
  const auto found = searcher.Run(r);
  ASSERT_TRUE(found.hasMove);
  EXPECT_LE(found.nodes, 2048u);
}

TEST(ThreadProcessorClock, CountsTheThreadsOwnWorkOnly) {
  const auto start = strong::ThreadCpuMilliseconds();
  // Another thread's work is not this thread's time.
  std::atomic<std::uint64_t> sink{0};
  std::thread busy([&] {
    const auto begin = strong::ThreadCpuMilliseconds();
    std::uint64_t x = 1;
    while (strong::ThreadCpuMilliseconds() - begin < 30) x = x * 6364136223846793005ull + 1;
    sink = x;
  });
  busy.join();
  EXPECT_LT(strong::ThreadCpuMilliseconds() - start, 20);
  // This thread's own work is.
  std::uint64_t x = sink;
  while (strong::ThreadCpuMilliseconds() - start < 30) x = x * 6364136223846793005ull + 1;
  EXPECT_GE(strong::ThreadCpuMilliseconds() - start, 30);
  EXPECT_NE(x, 0u);
}

TEST(EvalWeights, ParseTakesNamedWeightsAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    int king;
    int tempo;
  };
  const Case cases[] = {
      {"", true, 135, 2},     {"king=150", true, 150, 2}, {"king=140,tempo=5", true, 140, 5}, {"queen=3", false, 0, 0},
      {"king=", false, 0, 0}, {"king=1x", false, 0, 0},   {"king=99999", false, 0, 0},        {"king", false, 0, 0},
  };
  for (const auto& c : cases) {
    const auto w = strong::EvalWeights::Parse(c.text);
    ASSERT_EQ(w.has_value(), c.ok) << c.text;
    if (!w) continue;
    EXPECT_EQ(w->king, c.king) << c.text;
    EXPECT_EQ(w->tempo, c.tempo) << c.text;
    EXPECT_EQ(strong::EvalWeights::Parse(w->Text()).value().Text(), w->Text());
  }
}

TEST(StrongEvaluation, IsTheSameSeenFromEitherChair) {
  for (const auto& pos : quarnel::testing::RandomPositions(200, 7)) {
    const auto p = engine::FromBoard(pos.board);
    EXPECT_EQ(strong::Evaluate(p, 1, {}), -strong::Evaluate(p, 2, {}));
  }
}

}  // namespace
