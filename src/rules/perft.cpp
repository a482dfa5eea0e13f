// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/perft.h"

namespace quarnel::rules {

// Counts by depth-first recursion on copied positions; a jump that must continue passes `turns` on
// unchanged, so a double jump uses up one turn.
std::uint64_t Perft(const Position& pos, int turns) {
  if (turns == 0) return 1;
  std::uint64_t total = 0;
  ForEachLeg(pos.board, pos.movable, pos.sideToMove, [&](int, const Move& leg) {
    Position next = pos;
    const bool passed = PlayLeg(next, leg);
    total += Perft(next, passed ? turns - 1 : turns);
    return true;
  });
  return total;
}

}  // namespace quarnel::rules
