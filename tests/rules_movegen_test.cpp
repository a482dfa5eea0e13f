// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "board_text.h"
#include "rules/movegen.h"
#include "rules/play.h"

namespace {

using namespace quarnel::rules;
using quarnel::testing::BoardFromRows;
using Cells = std::set<std::pair<int, int>>;

// Checks which pieces may move, which legs they have and in what order those are listed. Boards
// are drawn as text and go through FindMovable; its map is then compared as a set of cells, or
// handed on to ForEachLeg and LegalKindOf, which work from the marks. The last test plays a jump
// first and asks MustContinueCapture for the map of the jumps that follow. Side 1 moves towards
// row 10 and side 2 towards row 3.
Cells Marked(const Movable& m) {
  Cells out;
  for (int r = 1; r <= 12; ++r)
    for (int c = 1; c <= 12; ++c)
      if (m.map.at(r, c)) out.insert({r, c});
  return out;
}

// In the rows, x and o are men of sides 1 and 2, and X and O their kings. In
// ManCapturesKingMayNotStep the man on (6,7) can jump (5,6) to (4,5), so the king on (10,5) stays
// unmarked although it has free cells to step to.
struct MovableCase {
  const char* name;
  std::array<const char*, 8> rows;
  int side;
  bool captureDue;
  Cells marked;
};

class FindMovableCases : public ::testing::TestWithParam<MovableCase> {};

TEST_P(FindMovableCases, MarksExactlyThePiecesThatMayMove) {
  const auto& p = GetParam();
  const Movable m = FindMovable(p.side, BoardFromRows(p.rows));
  // The flag is checked apart from the marks, because the same set of cells could be marked for a
  // step or for a capture.
  EXPECT_EQ(m.captureDue, p.captureDue);
  EXPECT_EQ(Marked(m), p.marked);
}

// Rows are 3..10 top to bottom, columns 3..10 left to right.
INSTANTIATE_TEST_SUITE_P(
    Rules, FindMovableCases,
    ::testing::Values(
        MovableCase{"StartSide2FrontRowOnly",
                    {".x.x.x.x", "x.x.x.x.", ".x.x.x.x", "........", "........", "o.o.o.o.", ".o.o.o.o", "o.o.o.o."},
                    2,
                    false,
                    {{8, 3}, {8, 5}, {8, 7}, {8, 9}}},
        MovableCase{"ManCapturesKingMayNotStep",
                    {"........", "........", "...x....", "....o...", "........", "........", "........", "..O....."},
                    2,
                    true,
                    {{6, 7}}},
        MovableCase{"ManOnRow9CannotJumpOverTheBorder",
                    {"........", "........", "........", "........", "........", "........", ".....x..", "....o.o."},
                    1,
                    false,
                    {}},
        MovableCase{"ManOnRow9StepsWhenAForwardCellIsFree",
                    {"........", "........", "........", "........", "........", "........", ".....x..", "....o..."},
                    1,
                    false,
                    {{9, 8}}},
        MovableCase{"ManNeverCapturesBackwards",
                    {"........", "........", "........", "..o.....", "...x....", "........", "........", "........"},
                    1,
                    false,
                    {{7, 6}}},
        MovableCase{"KingCannotJumpIntoAnOccupiedCell",
                    {"........", "........", "........", "..o.....", "...o....", "....X...", "........", "........"},
                    1,
                    false,
                    {{8, 7}}},
        MovableCase{"KingCannotJumpAPieceTwoCellsAway",
                    {"........", "........", "........", "........", ".o......", "........", "...X....", "........"},
                    1,
                    false,
                    {{9, 6}}},
        MovableCase{"KingCapturesBackwards",
                    {"........", "........", "...o....", "....X...", "........", "........", "........", "........"},
                    1,
                    true,
                    {{6, 7}}},
        MovableCase{"NoPiecesNothingMarked",
                    {"........", "........", "...o....", "........", "........", "........", "........", "........"},
                    1,
                    false,
                    {}},
        MovableCase{"BlockedPiecesNothingMarked",
                    {"........", "........", "........", "........", "...x....", "x.x.....", ".o......", "o......."},
                    2,
                    false,
                    {}}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Collects the legs in the order ForEachLeg reports them, so the tests below compare order as well
// as content.
std::vector<std::pair<int, Move>> Legs(const Board& b, int side) {
  std::vector<std::pair<int, Move>> out;
  ForEachLeg(b, FindMovable(side, b), side, [&](int kind, const Move& m) {
    out.push_back({kind, m});
    // Returning true asks for the next leg; the expected lists need the walk to run to its end.
    return true;
  });
  return out;
}

TEST(ForEachLeg, TriesCellsInBoardOrderAndKindsInTheirFixedOrder) {
  const Board b =
      BoardFromRows({"........", "........", "........", "....X...", "........", "..x.....", "........", "........"});
  // The king on (6,7) comes before the man on (8,5) because its row is lower. For side 1 forward
  // means a higher row, so the king's kinds 5 and 6 lead to row 7 and kinds 7 and 8 back to row 5;
  // the man has just the forward steps 1 and 2.
  const std::vector<std::pair<int, Move>> expected = {{5, {6, 7, 7, 6}}, {6, {6, 7, 7, 8}}, {7, {6, 7, 5, 6}},
                                                      {8, {6, 7, 5, 8}}, {1, {8, 5, 9, 4}}, {2, {8, 5, 9, 6}}};
  EXPECT_EQ(Legs(b, 1), expected);
}

TEST(ForEachLeg, Side2KingsListTheirForwardPairFirst) {
  const Board b =
      BoardFromRows({"........", "........", "........", "....O...", "........", "........", "........", "........"});
  // Kinds are relative to the side: here 5 and 6 lead to row 5, where for a side-1 king on the
  // same cell they lead to row 7. Within each pair the lower column comes first.
  const std::vector<std::pair<int, Move>> expected = {
      {5, {6, 7, 5, 6}}, {6, {6, 7, 5, 8}}, {7, {6, 7, 7, 6}}, {8, {6, 7, 7, 8}}};
  EXPECT_EQ(Legs(b, 2), expected);
}

TEST(LegalKindOf, AcceptsOnlyMarkedPiecesAndTheRightKindOfLeg) {
  const Board b =
      BoardFromRows({"........", "........", "........", "....x...", ".....o..", "........", ".o......", "........"});
  const Movable m = FindMovable(2, b);
  // Without a due capture the refused step below would prove nothing.
  ASSERT_TRUE(m.captureDue);
  // The man on (7,8) jumps the side-1 man on (6,7) and lands on (5,6); a man's forward jump to the
  // lower column is kind 3.
  EXPECT_EQ(LegalKindOf(b, m, 2, {7, 8, 5, 6}), 3);    // the capture
  // The cell (6,9) is free, so it is the due capture that rules this step out.
  EXPECT_EQ(LegalKindOf(b, m, 2, {7, 8, 6, 9}), 0);    // a step while a capture is due
  EXPECT_EQ(LegalKindOf(b, m, 2, {9, 5, 8, 4}), 0);    // an unmarked piece
  EXPECT_EQ(LegalKindOf(b, m, 2, {7, 8, 11, 12}), 0);  // off the board
}

TEST(MustContinueCapture, CutsTheMapToTheLandingPieceOnly) {
  // Side 2 jumps (9,4) over (8,5) to (7,6) and can jump on over (6,7); the
  // man on (9,8) could also capture (8,9) but may not.
  Board b =
      BoardFromRows({"........", "........", "........", "....x...", "........", "..x...x.", ".o...o..", "........"});
  // Both men must be marked at first, or the later map with one mark would not show that anything
  // was cut.
  ASSERT_EQ(Marked(FindMovable(2, b)), (Cells{{9, 4}, {9, 8}}));
  ApplyLeg(b, {9, 4, 7, 6});
  Movable next;
  // The landing cell of the jump just played is passed in, so the jump must already be on the
  // board.
  ASSERT_TRUE(MustContinueCapture(b, 2, 7, 6, next));
  EXPECT_TRUE(next.captureDue);
  EXPECT_EQ(Marked(next), (Cells{{7, 6}}));
  // Once that piece has nothing more to take, the turn passes.
  ApplyLeg(b, {7, 6, 5, 8});
  // The man on (9,8) could still take (8,9) here, yet the answer is false: the landing piece alone
  // decides whether the turn goes on.
  EXPECT_FALSE(MustContinueCapture(b, 2, 5, 8, next));
}

}  // namespace
