// SPDX-License-Identifier: GPL-3.0-or-later
// Playing legs, crowning and the end-of-game test.
#pragma once

#include "rules/board.h"
#include "rules/movegen.h"

namespace quarnel::rules {

// Result of the end test: the game goes on, or one side has won.
enum GameEnd : int { GameGoesOn = 0, Side1Won = 1, Side2Won = 2 };

// Plays one leg in place; a jump removes the jumped piece at once. The caller
// has established that the leg is legal.
constexpr void ApplyLeg(Board& board, const Move& m) {
  board.at(m.toRow, m.toCol) = board.at(m.fromRow, m.fromCol);
  board.at(m.fromRow, m.fromCol) = Cell::Empty;
  if (m.IsJump()) board.at((m.fromRow + m.toRow) / 2, (m.fromCol + m.toCol) / 2) = Cell::Empty;
}

// Crowns every man standing on its far row (side 1 on row 10, side 2 on row 3).
constexpr void CrownMen(Board& board) {
  for (int c = kFirstRow; c <= kLastRow; ++c) {
    if (board.at(kFirstRow, c) == Man2) board.at(kFirstRow, c) = King2;
    if (board.at(kLastRow, c) == Man1) board.at(kLastRow, c) = King1;
  }
}

// Won when a side has no pieces left, or when the side to move has nothing
// marked in its map. Side 2's loss is tested last, so it wins ties.
int CheckGameEnd(const Board& board, const MovableMap& map, int sideToMove);

// A position between legs: whose leg it is and what that side may play.
struct Position {
  Board board;
  int sideToMove = kSide2;
  Movable movable;

  // The start position with `firstMover` to move.
  static Position Start(int firstMover);
  // Any board with `side` to move at the start of its turn.
  static Position At(const Board& board, int side);
};

// Plays a legal leg the way the game does: apply, crown, then either keep the
// same side on move with the map cut to the jumping piece, or pass the turn.
// Returns true when the turn passed to the other side.
bool PlayLeg(Position& pos, const Move& move);

}  // namespace quarnel::rules
