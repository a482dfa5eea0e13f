// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/strong_moves.h"

namespace quarnel::engine::strong {

namespace {

// Depth-first walk over one piece's captures. A turn is recorded only where no further jump
// exists, so a capture that could go on is not emitted half done. `current` is shared by the whole
// recursion and holds the squares visited so far.
void FollowJumps(const BitPosition& p, int side, int sq, Turn& current, TurnList& out) {
  const Bits at = Bit(sq);
  const bool king = (p.kings[side] & at) != 0;
  const Bits opp = p.Pieces(3 - side);
  const Bits empty = p.Empty();
  for (int i = 0; i < (king ? 4 : 2); ++i) {
    const int d = kDirs[side].king[i];
    const Bits over = Shift(at, d) & opp;
    if (!over) continue;
    const Bits land = Shift(over, d) & empty;
    if (!land) continue;
    const int to = std::countr_zero(land);
    // Each direction works on its own copy, so one branch's captures don't show in the next.
    BitPosition next = p;
    ApplyBitLeg(next, side, sq, to);
    if (current.length >= kMaxPath) continue;
    current.path[current.length++] = static_cast<std::uint8_t>(to);
    if (CanJumpFrom(next, side, to)) {
      FollowJumps(next, side, to, current, out);
    } else if (out.count < kMaxTurns) {
      Turn& t = out.turns[out.count++];
      // The copy must come first: `current` carries only the path, and its `after` and `capture`
      // would overwrite the two set below.
      t = current;
      t.after = next;
      t.capture = true;
    }
    // Takes the landing square off again, so the next direction extends the same prefix.
    --current.length;
  }
}

}  // namespace

void GenerateTurns(const BitPosition& p, int side, Bits movable, bool captureDue, TurnList& out) {
  out.count = 0;
  const Bits empty = p.Empty();
  for (Bits rest = movable & p.Pieces(side); rest; rest &= rest - 1) {
    const int from = std::countr_zero(rest);
    // With a capture due, a piece that cannot jump adds nothing to the list.
    if (captureDue) {
      Turn current;
      current.path[0] = static_cast<std::uint8_t>(from);
      current.length = 1;
      FollowJumps(p, side, from, current, out);
      continue;
    }
    const Bits f = Bit(from);
    const bool king = (p.kings[side] & f) != 0;
    for (int i = 0; i < (king ? 4 : 2); ++i) {
      const Bits to = Shift(f, kDirs[side].king[i]) & empty;
      if (!to || out.count >= kMaxTurns) continue;
      Turn& t = out.turns[out.count++];
      t.path[0] = static_cast<std::uint8_t>(from);
      t.path[1] = static_cast<std::uint8_t>(std::countr_zero(to));
      t.length = 2;
      t.capture = false;
      t.after = p;
      ApplyBitLeg(t.after, side, from, t.path[1]);
    }
  }
}

}  // namespace quarnel::engine::strong
