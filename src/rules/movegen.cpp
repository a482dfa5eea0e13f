// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/movegen.h"

namespace quarnel::rules {

namespace {

// Marks every piece of `side` that has a legal leg among kinds [first, last].
// Returns true when anything was marked. Men are scanned before kings.
bool MarkPieces(const Board& board, int side, int first, int last, Movable& out) {
  bool any = false;
  for (int r = kFirstRow; r <= kLastRow; ++r)
    for (int c = kFirstRow; c <= kLastRow; ++c)
      for (int kind = first; kind <= last; ++kind)
        if (IsLegalKind(board, side, kind, r, c)) {
          out.map.at(r, c) = 1;
          any = true;
          break;
        }
  return any;
}

}  // namespace

Movable FindMovable(int side, const Board& board) {
  Movable out;
  // Men's jumps, then kings' jumps; only if neither exists, steps.
  const bool menJump = MarkPieces(board, side, 3, 4, out);
  const bool kingsJump = MarkPieces(board, side, 9, 12, out);
  out.captureDue = menJump || kingsJump;
  if (out.captureDue) return out;
  MarkPieces(board, side, 1, 2, out);
  MarkPieces(board, side, 5, 8, out);
  return out;
}

int LegalKindOf(const Board& board, const Movable& movable, int side, const Move& move) {
  if (!IsPlayable(move.fromRow, move.fromCol) || !IsPlayable(move.toRow, move.toCol)) return 0;
  if (movable.map.at(move.fromRow, move.fromCol) != 1) return 0;
  for (int kind = 1; kind <= kLegKindCount; ++kind) {
    if (kLegKinds[kind].jump != movable.captureDue) continue;
    if (LegOf(side, kind, move.fromRow, move.fromCol) == move &&
        IsLegalKind(board, side, kind, move.fromRow, move.fromCol))
      return kind;
  }
  return 0;
}

bool MustContinueCapture(const Board& board, int side, int landRow, int landCol, Movable& next) {
  Movable m = FindMovable(side, board);
  if (!m.captureDue || m.map.at(landRow, landCol) != 1) return false;
  next.captureDue = true;
  next.map = MovableMap{};
  next.map.at(landRow, landCol) = 1;
  return true;
}

}  // namespace quarnel::rules
