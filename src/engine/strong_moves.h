// SPDX-License-Identifier: GPL-3.0-or-later
// Whole turns for the timed search: a step, or a capture followed to its
// end with every landing square, on the bitboard position. A man crowned by
// a jump goes on jumping as a king when it can, as the game's rules say.
#pragma once

#include <array>
#include <cstdint>

#include "engine/bitboard.h"

namespace quarnel::engine::strong {

// At most twelve pieces can be taken in one turn: thirteen squares.
constexpr int kMaxPath = 13;
// More turns than any position of this game offers; a generator that would
// overflow drops the rest rather than write past the end.
constexpr int kMaxTurns = 160;

struct Turn {
  BitPosition after;
  std::array<std::uint8_t, kMaxPath> path{};  // squares visited, the start first
  std::uint8_t length = 0;                    // squares in `path` (2 or more)
  bool capture = false;

  int From() const { return path[0]; }
  int To() const { return path[length - 1]; }
};

struct TurnList {
  std::array<Turn, kMaxTurns> turns;
  int count = 0;
};

// Every turn of `side` whose first leg starts from a piece in `movable`
// (all of the side's movable pieces at the start of a turn; the one jumping
// piece in the middle of a capture). Captures only when one is due.
void GenerateTurns(const BitPosition& p, int side, Bits movable, bool captureDue, TurnList& out);

// The same at the start of a turn: the side's own movable pieces.
inline void GenerateTurns(const BitPosition& p, int side, TurnList& out) {
  const BitMovable m = Movable(p, side);
  GenerateTurns(p, side, m.pieces, m.captureDue, out);
}

}  // namespace quarnel::engine::strong
