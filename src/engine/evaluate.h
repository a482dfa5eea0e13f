// SPDX-License-Identifier: GPL-3.0-or-later
// The static evaluation, always from side 1's point of view, and the table
// of 67 king endings that count as won for side 1.
#pragma once

#include <array>
#include <utility>

#include "engine/bitboard.h"
#include "rules/board.h"

namespace quarnel::engine {

constexpr double kEndgameTableValue = 99.0;

// One entry of the endgame table: the kings of each side, no men.
struct EndgamePattern {
  Bits kings1 = 0;
  Bits kings2 = 0;
};

using EndgameTable = std::array<EndgamePattern, 67>;

// The 67 patterns in their numbered order (entry 1 first). Built once; the
// table never changes afterwards.
const EndgameTable& BuildEndgameTable();

// The first table entry equal to the board cell for cell, if any.
std::pair<bool, double> LookupEndgame(const rules::Board& board);
bool InEndgameTable(const BitPosition& p);

// Mean row and mean column of the side's kings; the side has at least one.
std::pair<double, double> KingCentroid(int side, const rules::Board& board);

// Material (man 1, king 1.5), two small terms when side 1 leads in kings
// while side 2 still has one, and the table value when `endgameMode` is on.
// The arithmetic is done in the order written below: ties between root legs
// are exact comparisons, so a reordered sum could change the engine's play.
double Evaluate(const rules::Board& board, bool endgameMode);
double Evaluate(const BitPosition& p, bool endgameMode);

}  // namespace quarnel::engine
