// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "board_text.h"
#include "rules/perft.h"
#include "rules/play.h"

namespace {

using namespace quarnel::rules;
using quarnel::testing::BoardFromRows;

// Checks how legs change a position, from the single steps up to whole turns. ApplyLeg moves a
// piece and takes a jumped one, CrownMen makes kings, and CheckGameEnd judges a board together
// with the map of the side to move. PlayLeg is tested for the combined result: the new board, the
// side to move and that side's map. Perft then counts turns over several plies, so a mistake in
// the rules beneath it tends to show up as a wrong total.
TEST(ApplyLeg, AJumpEmptiesTheStartAndTheJumpedCell) {
  Board b = Board::Empty();
  b.at(5, 4) = Man1;
  b.at(6, 5) = Man2;
  // The jumped cell is the midpoint of the leg: (5,4) to (7,6) passes over (6,5).
  ApplyLeg(b, {5, 4, 7, 6});
  EXPECT_EQ(b.at(5, 4), Empty);
  EXPECT_EQ(b.at(6, 5), Empty);
  EXPECT_EQ(b.at(7, 6), Man1);
  // A step has no cell between its ends, so the piece count below must stay at 1.
  ApplyLeg(b, {7, 6, 8, 7});
  EXPECT_EQ(b.at(8, 7), Man1);
  EXPECT_EQ(CountPieces(b), 1);
}

TEST(CrownMen, CrownsMenOnTheirFarRowOnly) {
  Board b = Board::Empty();
  b.at(9, 4) = Man1;
  // A king already standing on the other side's far row must come through unchanged.
  b.at(10, 3) = King2;
  b.at(4, 3) = Man2;
  ApplyLeg(b, {9, 4, 10, 5});
  ApplyLeg(b, {4, 3, 3, 4});
  b.at(3, 6) = Man1;   // a side-1 man on side 2's far row stays a man
  b.at(10, 7) = Man2;  // and a side-2 man on side 1's far row too
  CrownMen(b);
  EXPECT_EQ(b.at(10, 5), King1);
  EXPECT_EQ(b.at(3, 4), King2);
  EXPECT_EQ(b.at(10, 3), King2);
  EXPECT_EQ(b.at(3, 6), Man1);
  EXPECT_EQ(b.at(10, 7), Man2);
}

// The result names the winner, not the side to move. With no pieces at all the expected winner is
// side 1, so a missing side 2 counts before a missing side 1.
struct EndCase {
  const char* name;
  std::array<const char*, 8> rows;
  int sideToMove;
  bool emptyMap;  // use an all-zero map instead of FindMovable's
  int result;
};

class CheckGameEndCases : public ::testing::TestWithParam<EndCase> {};

TEST_P(CheckGameEndCases, Decides) {
  const auto& p = GetParam();
  const Board b = BoardFromRows(p.rows);
  // The all-zero map reaches the rule that a side with nothing marked loses, even on a board where
  // its piece has free cells.
  const MovableMap map = p.emptyMap ? MovableMap{} : FindMovable(p.sideToMove, b).map;
  EXPECT_EQ(CheckGameEnd(b, map, p.sideToMove), p.result);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CheckGameEndCases,
    ::testing::Values(
        EndCase{"GoesOn",
                {"........", "..x.....", "........", "........", "........", "..o.....", "........", "........"},
                2,
                false,
                GameGoesOn},
        EndCase{"NoSide2PiecesWhateverTheMap",
                {"........", "..x.....", "........", "........", "........", "........", "........", "........"},
                2,
                false,
                Side1Won},
        EndCase{"NoSide1Pieces",
                {"........", "........", "........", "........", "........", "..o.....", "........", "........"},
                1,
                false,
                Side2Won},
        EndCase{"BothGoneGivesSide1",
                {"........", "........", "........", "........", "........", "........", "........", "........"},
                1,
                false,
                Side1Won},
        EndCase{"Side2ToMoveWithNothingMarked",
                {"........", "..x.....", "........", "........", "........", "..o.....", "........", "........"},
                2,
                true,
                Side1Won},
        EndCase{"Side1ToMoveWithNothingMarked",
                {"........", "..x.....", "........", "........", "........", "..o.....", "........", "........"},
                1,
                true,
                Side2Won},
        EndCase{"BlockedSide2Loses",
                {"........", "........", "........", "........", "...x....", "x.x.....", ".o......", "o......."},
                2,
                false,
                Side1Won}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(PlayLeg, AManCrownedByAJumpGoesOnJumpingBackwardsAsAKing) {
  Position pos = Position::At(
      BoardFromRows({"........", "........", "........", "........", "........", "..x.....", "...o.o..", "........"}),
      1);
  ASSERT_TRUE(pos.movable.captureDue);
  // PlayLeg returns false while the same side must go on and true once the turn has passed. The
  // man jumps (9,6), lands on row 10 and can go on over (9,8) only backwards, so it has to be
  // crowned before the continuation is looked for.
  EXPECT_FALSE(PlayLeg(pos, {8, 5, 10, 7}));  // same side moves again
  EXPECT_EQ(pos.board.at(10, 7), King1);
  EXPECT_EQ(pos.sideToMove, 1);
  EXPECT_EQ(pos.movable.map.Count(), 1);
  EXPECT_EQ(pos.movable.map.at(10, 7), 1);
  EXPECT_TRUE(PlayLeg(pos, {10, 7, 8, 9}));
  EXPECT_EQ(pos.sideToMove, 2);
  EXPECT_EQ(CountPieces(pos.board), 1);
  // The second jump took side 2's last piece, so side 1 has won although side 2 is now to move.
  EXPECT_EQ(CheckGameEnd(pos.board, pos.movable.map, pos.sideToMove), Side1Won);
}

TEST(PlayLeg, AStepPassesTheTurnAndComputesTheOpponentsMap) {
  Position pos = Position::Start(2);
  EXPECT_TRUE(PlayLeg(pos, {8, 3, 7, 4}));
  EXPECT_EQ(pos.sideToMove, 1);
  // The position carries the map for its new side to move; comparing it with a fresh FindMovable
  // catches a map left over from the side that just played.
  EXPECT_EQ(pos.movable, FindMovable(1, pos.board));
}

// Whole-turn counts from the start: a jump path with continuations is one
// turn. These agree with the published English draughts figures, since no
// man can reach the far row this early.
TEST(Perft, StartPositionCounts) {
  // Depth 0 counts the position itself as 1. At depth 1 the man on (8,3) has one step, as column 2
  // is border, and those on columns 5, 7 and 9 have two each: 1 + 3 * 2 = 7. Side 1 has seven
  // replies to each, giving 49.
  const std::uint64_t expected[] = {1, 7, 49, 302, 1469, 7361, 36768};
  const auto pos = Position::Start(2);
  for (int d = 0; d <= 6; ++d) EXPECT_EQ(Perft(pos, d), expected[d]) << "depth " << d;
}

TEST(Perft, CountsEveryCapturePathSeparately) {
  // A side-2 king between two men may take either of them: two turns, with
  // nothing to continue after either.
  const Position pos = Position::At(
      BoardFromRows({"........", "........", "........", "........", "...x.x..", "....O...", "........", "........"}),
      2);
  ASSERT_TRUE(pos.movable.captureDue);
  // The king on (8,7) lands on (6,5) or (6,9), and from either cell the man left over is not
  // diagonally next to it.
  EXPECT_EQ(Perft(pos, 1), 2u);
}

}  // namespace
