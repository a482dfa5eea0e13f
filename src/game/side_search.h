// SPDX-License-Identifier: GPL-3.0-or-later
// The engine searches for side 1. A position with side 2 to move (a hint
// for the player, the evaluation of a reviewed game) is searched on the
// board turned by half a turn with the colours swapped, which is the same
// position seen from side 1's chair; the answer is turned back.
#pragma once

#include <cstdint>

#include "engine/search.h"
#include "rules/play.h"

namespace quarnel::game {

// The board turned by half a turn with the two sides' pieces swapped.
rules::Board SwappedSides(const rules::Board& board);
// A leg on the turned board as a leg on the real one (and back).
rules::Move SwappedLeg(const rules::Move& leg);

// A search of the side to move in `pos` to depth `itMax`.
engine::SearchRequest SearchFor(const rules::Position& pos, int itMax, std::uint64_t seed = 0);
// The timed search of the side to move in `pos`, on the real board (it plays
// either side), for `ms` milliseconds and at most `maxDepth` (0: no limit).
engine::SearchRequest TimedSearchFor(const rules::Position& pos, std::int64_t ms, int maxDepth = 0);
// The leg a search for `pos` chose, on the real board.
rules::Move ChosenLeg(const rules::Position& pos, const engine::SearchResult& result);
// The value a search for `pos` found, from side 2's point of view.
double ValueForSide2(const rules::Position& pos, const engine::SearchResult& result);

}  // namespace quarnel::game
