// SPDX-License-Identifier: GPL-3.0-or-later
// Which pieces may move, and the twelve kinds of leg in the fixed order in
// which every caller tries them. The engine's choice among equal legs depends
// on that order, so it must never change.
#pragma once

#include "rules/board.h"

namespace quarnel::rules {

// One leg kind, written for side 1 (forward = towards row 10). For side 2
// every row offset changes sign; the order stays the same.
struct LegKind {
  int rowStep;
  int colStep;
  bool king;  // kinds 5..12 belong to kings, 1..4 to men
  bool jump;
};

constexpr int kLegKindCount = 12;

// Index 1..12; index 0 is unused so that kinds keep their natural numbers.
inline constexpr LegKind kLegKinds[kLegKindCount + 1] = {
    {0, 0, false, false},  {+1, -1, false, false}, {+1, +1, false, false},  // 1, 2: man steps
    {+2, -2, false, true}, {+2, +2, false, true},                           // 3, 4: man jumps
    {+1, -1, true, false}, {+1, +1, true, false},                           // 5, 6: king steps forward
    {-1, -1, true, false}, {-1, +1, true, false},                           // 7, 8: king steps backward
    {+2, -2, true, true},  {+2, +2, true, true},                            // 9, 10: king jumps forward
    {-2, -2, true, true},  {-2, +2, true, true},                            // 11, 12: king jumps backward
};

constexpr int Forward(int side) { return side == kSide1 ? +1 : -1; }

// The target of a leg kind played by `side` from (row, col).
constexpr Move LegOf(int side, int kind, int row, int col) {
  const LegKind& k = kLegKinds[kind];
  return Move{row, col, row + k.rowStep * Forward(side), col + k.colStep};
}

// True when the leg of this kind is legal for the piece on (row, col): the
// piece is the side's man (kinds 1..4) or king (5..12), the target is free
// and, for a jump, the jumped cell holds an opposing piece. The border makes
// any bounds test unnecessary.
constexpr bool IsLegalKind(const Board& board, int side, int kind, int row, int col) {
  const LegKind& k = kLegKinds[kind];
  const int piece = board.at(row, col);
  if (piece != (k.king ? side + 2 : side)) return false;
  const int dr = k.rowStep * Forward(side);
  if (board.at(row + dr, col + k.colStep) != Cell::Empty) return false;
  return !k.jump || IsOpponentPiece(board.at(row + dr / 2, col + k.colStep / 2), side);
}

// A map together with the flag that says whether it marks captures.
struct Movable {
  bool captureDue = false;
  MovableMap map;

  friend bool operator==(const Movable&, const Movable&) = default;
};

// Marks the pieces of `side` that may move now. When any piece can capture,
// only capturing pieces are marked and `captureDue` is set.
Movable FindMovable(int side, const Board& board);

// Calls fn(kind, move) for every leg `side` may play under `movable`, in
// board order (rows, then columns, 3..10) and kind order 1..12. fn returns
// false to stop early. This is exactly the order the search tries legs in.
template <typename Fn>
void ForEachLeg(const Board& board, const Movable& movable, int side, Fn&& fn) {
  for (int r = kFirstRow; r <= kLastRow; ++r)
    for (int c = kFirstRow; c <= kLastRow; ++c) {
      if (!IsDarkCell(r, c) || movable.map.at(r, c) != 1) continue;
      for (int kind = 1; kind <= kLegKindCount; ++kind) {
        if (kLegKinds[kind].jump != movable.captureDue) continue;
        if (!IsLegalKind(board, side, kind, r, c)) continue;
        if (!fn(kind, LegOf(side, kind, r, c))) return;
      }
    }
}

// The leg kind (1..12) that `move` is for `side` under `movable`, or 0 when
// the move is not a leg that may be played now.
int LegalKindOf(const Board& board, const Movable& movable, int side, const Move& move);

// After a jump of `side` has been applied and crowned: when the piece on the
// landing cell must jump again, returns true and sets `next` to the map cut
// down to that piece. Otherwise returns false and leaves `next` alone.
bool MustContinueCapture(const Board& board, int side, int landRow, int landCol, Movable& next);

}  // namespace quarnel::rules
