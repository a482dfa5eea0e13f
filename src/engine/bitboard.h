// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's own view of a position: four 64-bit masks, one bit per cell
// of the 8 x 8 playable area. Bit (row - 3) * 8 + (col - 3), so ascending bit
// order is exactly the board order rows 3..10, columns 3..10 in which legs
// must be tried. Only dark cells ever hold pieces.
#pragma once

#include <bit>
#include <cstdint>

#include "rules/board.h"

namespace quarnel::engine {

using Bits = std::uint64_t;

constexpr int SquareOf(int row, int col) { return (row - 3) * 8 + (col - 3); }
constexpr int RowOf(int sq) { return 3 + sq / 8; }
constexpr int ColOf(int sq) { return 3 + sq % 8; }
constexpr Bits Bit(int sq) { return Bits{1} << sq; }

constexpr Bits kDarkCells = [] {
  Bits b = 0;
  for (int sq = 0; sq < 64; ++sq)
    if (rules::IsDarkCell(RowOf(sq), ColOf(sq))) b |= Bit(sq);
  return b;
}();
constexpr Bits kColumnFirst = 0x0101010101010101ULL;  // column 3
constexpr Bits kColumnLast = 0x8080808080808080ULL;   // column 10
constexpr Bits kRowFirst = 0x00000000000000FFULL;     // row 3: side 2 crowns here
constexpr Bits kRowLast = 0xFF00000000000000ULL;      // row 10: side 1 crowns here

// Diagonal directions: 0 = (+1 row, -1 col), 1 = (+1, +1), 2 = (-1, -1),
// 3 = (-1, +1). Side 1's forward pair is {0, 1}, side 2's is {2, 3}.
constexpr int Opposite(int dir) { return 3 - dir; }

// Every bit moved one cell in `dir`; bits leaving the area are dropped.
constexpr Bits Shift(Bits b, int dir) {
  switch (dir) {
    case 0:
      return (b & ~kColumnFirst) << 7;
    case 1:
      return (b & ~kColumnLast) << 9;
    case 2:
      return (b & ~kColumnFirst) >> 9;
    default:
      return (b & ~kColumnLast) >> 7;
  }
}

// The leg kinds in their fixed order as directions, per side: a man tries
// steps then jumps in its two forward directions; a king tries forward then
// backward, steps then jumps.
struct SideDirs {
  int forward[2];
  int king[4];
};
constexpr SideDirs kDirs[3] = {{{0, 0}, {0, 0, 0, 0}}, {{0, 1}, {0, 1, 2, 3}}, {{2, 3}, {2, 3, 0, 1}}};

// A position: men and kings of each side (index 1 and 2; 0 unused).
struct BitPosition {
  Bits men[3] = {0, 0, 0};
  Bits kings[3] = {0, 0, 0};

  constexpr Bits Pieces(int side) const { return men[side] | kings[side]; }
  constexpr Bits Occupied() const { return Pieces(1) | Pieces(2); }
  constexpr Bits Empty() const { return kDarkCells & ~Occupied(); }
  int Count() const { return std::popcount(Occupied()); }

  friend bool operator==(const BitPosition&, const BitPosition&) = default;
};

BitPosition FromBoard(const rules::Board& board);
rules::Board ToBoard(const BitPosition& pos);
Bits FromMap(const rules::MovableMap& map);

// Pieces of `side` that can jump now.
constexpr Bits Jumpers(const BitPosition& p, int side) {
  const Bits empty = p.Empty();
  const Bits opp = p.Pieces(3 - side);
  Bits out = 0;
  for (int i = 0; i < 4; ++i) {
    const int d = kDirs[side].king[i];
    const Bits movers = i < 2 ? p.Pieces(side) : p.kings[side];
    // a piece whose neighbour in d is an opponent with an empty cell beyond
    out |= movers & Shift(opp & Shift(empty, Opposite(d)), Opposite(d));
  }
  return out;
}

// Pieces of `side` that have a free step.
constexpr Bits Steppers(const BitPosition& p, int side) {
  const Bits empty = p.Empty();
  Bits out = 0;
  for (int i = 0; i < 4; ++i) {
    const int d = kDirs[side].king[i];
    const Bits movers = i < 2 ? p.Pieces(side) : p.kings[side];
    out |= movers & Shift(empty, Opposite(d));
  }
  return out;
}

// The pieces that may move and whether they must capture, as FindMovable
// marks them.
struct BitMovable {
  Bits pieces = 0;
  bool captureDue = false;
};

constexpr BitMovable Movable(const BitPosition& p, int side) {
  const Bits jumpers = Jumpers(p, side);
  if (jumpers) return {jumpers, true};
  return {Steppers(p, side), false};
}

// True when the piece on `sq` has a jump.
constexpr bool CanJumpFrom(const BitPosition& p, int side, int sq) {
  BitPosition only = p;
  const Bits b = Bit(sq);
  only.men[side] &= b;
  only.kings[side] &= b;
  // the other pieces of the side still block landing cells
  const Bits empty = p.Empty();
  const Bits opp = p.Pieces(3 - side);
  for (int i = 0; i < 4; ++i) {
    const int d = kDirs[side].king[i];
    const Bits mover = i < 2 ? only.Pieces(side) : only.kings[side];
    if (Shift(Shift(mover, d) & opp, d) & empty) return true;
  }
  return false;
}

// Moves the piece of `side` from `from` to `to`, removing a jumped piece, and
// crowns men on their far row.
constexpr void ApplyBitLeg(BitPosition& p, int side, int from, int to) {
  const Bits f = Bit(from), t = Bit(to);
  if (p.men[side] & f) {
    p.men[side] ^= f | t;
  } else {
    p.kings[side] ^= f | t;
  }
  if (from - to == 14 || from - to == 18 || to - from == 14 || to - from == 18) {
    const Bits mid = Bit((from + to) / 2);
    p.men[3 - side] &= ~mid;
    p.kings[3 - side] &= ~mid;
  }
  const Bits crowned = p.men[side] & (side == 1 ? kRowLast : kRowFirst);
  p.men[side] ^= crowned;
  p.kings[side] |= crowned;
}

}  // namespace quarnel::engine
