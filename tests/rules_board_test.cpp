// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "rules/board.h"
#include "rules/notation.h"

namespace {

using namespace quarnel::rules;

// Checks the board's layout and square names: the start position, piece counting, how a row and
// column reach the flat array, and how cells get their names. Rows and columns run from 1 to 12,
// and the playable area is rows and columns 3 to 10.
TEST(Board, StartPositionHasTwelveMenEachOnDarkCellsInsideAFullBorder) {
  const Board b = Board::Start();
  int men1 = 0, men2 = 0, border = 0;
  for (int r = 1; r <= 12; ++r)
    for (int c = 1; c <= 12; ++c) {
      const int code = b.at(r, c);
      if (!IsPlayable(r, c)) {
        border += code == Border;
        continue;
      }
      if (code != 0) {
        EXPECT_TRUE(IsDarkCell(r, c)) << r << "," << c;
      }
      if (code == Man1) {
        ++men1;
        EXPECT_LE(r, 5);
      }
      if (code == Man2) {
        ++men2;
        EXPECT_GE(r, 8);
      }
      if (r == 6 || r == 7) {
        EXPECT_EQ(code, 0);
      }
    }
  EXPECT_EQ(men1, 12);
  EXPECT_EQ(men2, 12);
  // The board has 12 * 12 = 144 cells; without the 64 playable ones, 80 are left.
  EXPECT_EQ(border, 80);
}

TEST(Board, CountPiecesCountsThePlayableAreaOnly) {
  EXPECT_EQ(CountPieces(Board::Start()), 24);
  EXPECT_EQ(CountPieces(Board::Empty()), 0);
  Board b = Board::Empty();
  b.at(10, 3) = King2;
  b.at(3, 10) = King1;
  EXPECT_EQ(CountPieces(b), 2);
}

TEST(Board, StoresRowAfterRowAndCopiesAreIndependent) {
  Board a = Board::Start();
  a.at(3, 4) = King1;
  // Rows and columns start at 1, so (3,4) lies at offset 2 * 12 + 3 = 27.
  EXPECT_EQ(a.cells[(3 - 1) * 12 + (4 - 1)], King1);
  Board copy = a;
  copy.at(3, 4) = Empty;
  copy.at(6, 5) = Man2;
  EXPECT_EQ(a.at(3, 4), King1);
  EXPECT_EQ(a.at(6, 5), 0);
  EXPECT_NE(a, copy);
}

struct NameCase {
  int row, col, colour;
  const char* name;
};

class SquareNames : public ::testing::TestWithParam<NameCase> {};

// For colour 2 the digit is 11 - row and letters run from column 3, so (8,3) is A3. Colour 1 sees
// the board turned round: (5,4) has the digit 5 - 2 = 3 and a letter 10 - 4 = 6 after A, giving
// G3.
TEST_P(SquareNames, FollowTheFirstMoversView) {
  const auto& p = GetParam();
  EXPECT_EQ(SquareName(p.row, p.col, p.colour).Text(), p.name);
}

INSTANTIATE_TEST_SUITE_P(Cases, SquareNames,
                         ::testing::Values(NameCase{8, 3, 2, "A3"}, NameCase{7, 4, 2, "B4"}, NameCase{10, 3, 2, "A1"},
                                           NameCase{3, 10, 2, "H8"}, NameCase{5, 4, 1, "G3"}, NameCase{6, 5, 1, "F4"},
                                           NameCase{3, 10, 1, "A1"}, NameCase{10, 3, 1, "H8"}));

}  // namespace
