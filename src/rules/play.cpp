// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/play.h"

namespace quarnel::rules {

// Builds positions, advances them leg by leg and tells when a game is over. At and PlayLeg keep
// `movable` in step with the board and the side to move, which the generation of the next leg
// relies on. CheckGameEnd lets an empty map decide only while both sides still have pieces.
int CheckGameEnd(const Board& board, const MovableMap& map, int sideToMove) {
  bool side1Has = false;
  bool side2Has = false;
  for (int r = kFirstRow; r <= kLastRow; ++r)
    for (int c = kFirstRow; c <= kLastRow; ++c) {
      const int code = board.at(r, c);
      side1Has |= IsOwnPiece(code, kSide1);
      side2Has |= IsOwnPiece(code, kSide2);
    }
  int result = GameGoesOn;
  if (!side1Has) result = Side2Won;
  if (!side2Has) result = Side1Won;
  if (result == GameGoesOn && map.Count() == 0) result = sideToMove == kSide1 ? Side2Won : Side1Won;
  return result;
}

Position Position::Start(int firstMover) { return At(Board::Start(), firstMover); }

Position Position::At(const Board& board, int side) {
  Position p;
  p.board = board;
  p.sideToMove = side;
  p.movable = FindMovable(side, board);
  return p;
}

bool PlayLeg(Position& pos, const Move& move) {
  ApplyLeg(pos.board, move);
  // Crowning comes before the continuation test, so a man that jumps onto its far row is tested as
  // a king and may have to jump on backwards in the same turn.
  CrownMen(pos.board);
  if (move.IsJump() && MustContinueCapture(pos.board, pos.sideToMove, move.toRow, move.toCol, pos.movable))
    return false;
  pos.sideToMove = OtherSide(pos.sideToMove);
  pos.movable = FindMovable(pos.sideToMove, pos.board);
  return true;
}

}  // namespace quarnel::rules
