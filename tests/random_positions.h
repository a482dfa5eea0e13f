// SPDX-License-Identifier: GPL-3.0-or-later
// Positions reached by random legal play from the start, for comparing two
// implementations of the same rules on something other than hand-picked
// cases: kings, captures due, pieces mid-capture and nearly empty boards.
#pragma once

#include <random>
#include <vector>

#include "rules/play.h"

namespace quarnel::testing {

// `count` positions, each after a random number of legs (0..120) of a
// random game; a position is taken between any two legs, so some are in the
// middle of a capture with the map cut to one piece.
inline std::vector<rules::Position> RandomPositions(int count, unsigned seed, int side = 0) {
  std::mt19937 rng(seed);
  std::vector<rules::Position> out;
  while (static_cast<int>(out.size()) < count) {
    rules::Position pos = rules::Position::Start(1 + static_cast<int>(rng() % 2));
    const int legs = static_cast<int>(rng() % 121);
    for (int i = 0; i < legs; ++i) {
      std::vector<rules::Move> options;
      rules::ForEachLeg(pos.board, pos.movable, pos.sideToMove, [&](int, const rules::Move& m) {
        options.push_back(m);
        return true;
      });
      if (options.empty()) break;
      rules::PlayLeg(pos, options[rng() % options.size()]);
    }
    if (side == 0 || pos.sideToMove == side) out.push_back(pos);
  }
  return out;
}

}  // namespace quarnel::testing
