// SPDX-License-Identifier: GPL-3.0-or-later
// The review of a game: stepping, the values of the positions, the marks
// of the turns that lost most, and a search that is cancelled when the
// player steps on.
#include "game/game_review.h"

#include <gtest/gtest.h>

#include <functional>

#include "files/pdn.h"
#include "game/side_search.h"

namespace {

using namespace quarnel;
using game::GameReview;

// Answers with the value the test gave the searched position, at once or
// when released.
struct ValueComputer : game::ComputerPlayer {
  std::vector<std::pair<rules::Board, double>> values;  // board as searched, value for the searcher
  std::vector<rules::Board> forced;                     // boards with a single possible turn
  std::vector<std::pair<rules::Board, std::vector<rules::Move>>> bestTurns;  // the search's choice
  bool hold = false;
  std::vector<std::function<void()>> pending;
  std::vector<engine::SearchRequest> requests;
  int cancels = 0;

  void Think(const engine::SearchRequest& request, ProgressFn, DoneFn done) override {
    requests.push_back(request);
    engine::SearchResult r;
    r.hasMove = true;
    for (const auto& [board, value] : values)
      if (board == request.board) r.value = value;
    r.legalTurns = 2;
    for (const auto& board : forced)
      if (board == request.board) r.legalTurns = 1;
    for (const auto& [board, turn] : bestTurns)
      if (board == request.board) r.line = {turn};
    if (hold)
      pending.push_back([done, r] { done(r); });
    else
      done(r);
  }
  void Cancel() override { ++cancels; }
  void ReleaseAll() {
    auto p = std::move(pending);
    pending.clear();
    for (auto& f : p) f();
  }
};

rules::GameRecord OldFourteenth() {
  const auto read = files::ReadPdn("1. 11-15 23-19 2. 8-11 22-17 3. 4-8 17-13 4. 15-18 24-20 *", rules::kSide2);
  EXPECT_FALSE(read.error);
  return read.games.at(0).record;
}

// Values from side 2's (Black's) point of view for positions 0..8: Black's
// third turn loses 1.5, White's sixth turn loses 2.
const double kValues[] = {0, 0, 0, -1.5, -1.5, -1.5, 0.5, 0.5, 0.6};

void Teach(ValueComputer& computer, const rules::GameRecord& rec) {
  for (std::size_t k = 0; k <= rec.turns.size(); ++k) {
    const rules::Position pos = rules::PositionAfter(rec, k);
    const double forSearcher = pos.sideToMove == rules::kSide2 ? kValues[k] : -kValues[k];
    computer.values.emplace_back(pos.board, forSearcher);
  }
}

TEST(GameReview, StepsThroughEveryPositionAndMarksTheWorstTurns) {
  ValueComputer computer;
  const auto rec = OldFourteenth();
  Teach(computer, rec);
  GameReview review(computer);
  int changes = 0;
  review.SetChanged([&] { ++changes; });
  review.Open(rec);
  ASSERT_EQ(review.PositionCount(), 9u);
  EXPECT_EQ(review.Current(), 8u);
  EXPECT_EQ(review.PositionAt(8).board, rules::PositionAfter(rec, 8).board);
  for (std::size_t k = 0; k < 9; ++k) {
    ASSERT_TRUE(review.Value(k)) << k;
    EXPECT_DOUBLE_EQ(*review.Value(k), kValues[k]) << k;
  }
  EXPECT_EQ(computer.requests.size(), 9u);
  for (std::size_t k = 0; k < computer.requests.size(); ++k) {
    const auto& r = computer.requests[k];
    EXPECT_TRUE(r.timed);
    // Each position is searched as it stands, for the side to move, so the
    // table one search leaves serves the next: the shown one first, then
    // the game from its start.
    const std::size_t searched = k == 0 ? 8 : k - 1;
    EXPECT_EQ(r.side, rules::PositionAfter(rec, searched).sideToMove) << k;
    EXPECT_EQ(r.board, rules::PositionAfter(rec, searched).board) << k;
  }
  EXPECT_EQ(review.MarkedTurns(), (std::vector<std::size_t>{3, 6}));

  review.First();
  EXPECT_EQ(review.Current(), 0u);
  EXPECT_EQ(review.PositionAt(review.Current()).board, rules::Board::Start());
  review.Back();
  EXPECT_EQ(review.Current(), 0u);
  review.Forward();
  review.Forward();
  EXPECT_EQ(review.Current(), 2u);
  review.Last();
  EXPECT_EQ(review.Current(), 8u);
  review.Forward();
  EXPECT_EQ(review.Current(), 8u);
  EXPECT_GT(changes, 4);
  EXPECT_EQ(computer.requests.size(), 9u);  // nothing is searched twice
}

TEST(GameReview, SteppingOnCancelsTheSearchOfThePositionLeft) {
  ValueComputer computer;
  computer.hold = true;
  const auto rec = OldFourteenth();
  Teach(computer, rec);
  GameReview review(computer);
  review.Open(rec);
  ASSERT_EQ(review.Searching(), std::optional<std::size_t>(8));
  review.Back();
  EXPECT_EQ(computer.cancels, 1);
  EXPECT_EQ(review.Searching(), std::optional<std::size_t>(7));
  // The cancelled search's answer comes anyway: it is dropped.
  auto stale = std::move(computer.pending.front());
  computer.pending.erase(computer.pending.begin());
  stale();
  EXPECT_FALSE(review.Value(8));
  EXPECT_EQ(review.Searching(), std::optional<std::size_t>(7));
  // The shown position's answer comes; the next one is searched.
  computer.ReleaseAll();
  ASSERT_TRUE(review.Value(7));
  EXPECT_DOUBLE_EQ(*review.Value(7), kValues[7]);
  EXPECT_EQ(review.Searching(), std::optional<std::size_t>(8));
  // Stepping to a position already known does not stop the search.
  review.Forward();
  review.Back();
  EXPECT_EQ(computer.cancels, 1);
  // Closing cancels what runs.
  review.Close();
  EXPECT_EQ(computer.cancels, 2);
  computer.ReleaseAll();
  EXPECT_FALSE(review.IsOpen());
}

// A turn with no alternative, or the one the search would have played, is no
// mistake however much the value drops after it.
TEST(GameReview, AForcedTurnOrTheSearchsOwnChoiceIsNeverMarked) {
  const auto rec = OldFourteenth();
  {
    ValueComputer computer;
    Teach(computer, rec);
    computer.forced.push_back(rules::PositionAfter(rec, 2).board);
    GameReview review(computer);
    review.Open(rec);
    EXPECT_TRUE(review.Forced(2));
    EXPECT_FALSE(review.Forced(5));
    EXPECT_EQ(review.MarkedTurns(), (std::vector<std::size_t>{6}));
  }
  {
    ValueComputer computer;
    Teach(computer, rec);
    computer.bestTurns.emplace_back(rules::PositionAfter(rec, 5).board, rec.turns[5].legs);
    GameReview review(computer);
    review.Open(rec);
    EXPECT_EQ(review.BestLine(5).front(), rec.turns[5].legs);
    EXPECT_EQ(review.MarkedTurns(), (std::vector<std::size_t>{3}));
  }
}

TEST(GameReview, ARealSearchKnowsAForcedCaptureAndNeverMarksIt) {
  game::ImmediateComputer engine;
  GameReview review(engine, {0, 12});
  // Black's only turn takes White's last man.
  const auto read = files::ReadPdn("[FEN \"B:W18,K32:B14,1\"]\n1. 14x23 *", rules::kSide2);
  ASSERT_FALSE(read.error) << read.error->Message();
  review.Open(read.games[0].record);
  ASSERT_TRUE(review.Value(0));
  EXPECT_TRUE(review.Forced(0));
  ASSERT_FALSE(review.BestLine(0).empty());
  EXPECT_EQ(review.BestLine(0).front(), read.games[0].record.turns[0].legs);
  EXPECT_TRUE(review.MarkedTurns().empty());
}

TEST(GameReview, ARealSearchValuesALostManAsALoss) {
  game::ImmediateComputer engine;
  GameReview review(engine, {0, 10});
  // Black (side 2) has given away a man for nothing.
  const auto read = files::ReadPdn("[FEN \"B:W22,30:B9,14\"]\n1. 14-17 *", rules::kSide2);
  ASSERT_FALSE(read.error) << read.error->Message();
  review.Open(read.games[0].record);
  ASSERT_TRUE(review.Value(0) && review.Value(1));
  EXPECT_LT(*review.Value(1), *review.Value(0));
}

}  // namespace
