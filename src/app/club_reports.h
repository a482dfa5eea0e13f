// SPDX-License-Identifier: GPL-3.0-or-later
// What the club session reports of a finished game, as a pure function:
// the twelve counters of the club statistics.
#pragma once

#include <array>

namespace quarnel::app {

// The twelve counters of a finished game for the statistics service:
// R1 a game against the computer, R2 won by the player, R3 won by the
// computer, R4 drawn, R5 the player's winning score, R6 the computer's, R7
// a network game as counted by the copy that acted as server; the rest 0.
std::array<int, 12> GameStatistics(int resultValue, bool localGame, bool networkServer);

}  // namespace quarnel::app
