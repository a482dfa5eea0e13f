// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/club_reports.h"

namespace quarnel::app {

// Spreads one finished game over twelve counters that start at zero: a local result of -12 sets
// r[0] and r[2] to 1 and r[5] to 12.
std::array<int, 12> GameStatistics(int resultValue, bool localGame, bool networkServer) {
  std::array<int, 12> r{};
  if (localGame) {
    r[0] = 1;
    r[1] = resultValue > 0 ? 1 : 0;
    r[2] = resultValue < 0 ? 1 : 0;
    r[3] = resultValue == 0 ? 1 : 0;
    r[4] = resultValue > 0 ? resultValue : 0;
    r[5] = resultValue < 0 ? -resultValue : 0;
  } else if (networkServer) {
    r[6] = 1;
  }
  return r;
}

}  // namespace quarnel::app
