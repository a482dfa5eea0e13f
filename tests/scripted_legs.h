// SPDX-License-Identifier: GPL-3.0-or-later
// How a scripted player picks its leg, so two copies of a test game play the
// same game every time.
#pragma once

#include <optional>

#include "rules/movegen.h"
#include "rules/play.h"

namespace quarnel::testing {

// The first legal leg of the player at the board, preferring a capture that goes on so that several legs leave at once;
// nothing when there is no legal leg.
inline std::optional<rules::Move> ScriptedLeg(const rules::Board& board, const rules::Movable& movable) {
  std::optional<rules::Move> first, continuing;
  rules::ForEachLeg(board, movable, 2, [&](int, const rules::Move& m) {
    if (!first) first = m;
    rules::Board after = board;
    rules::ApplyLeg(after, m);
    rules::Movable next;
    if (m.IsJump() && rules::MustContinueCapture(after, 2, m.toRow, m.toCol, next)) continuing = m;
    return true;
  });
  return continuing ? continuing : first;
}

}  // namespace quarnel::testing
