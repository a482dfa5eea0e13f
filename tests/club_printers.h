// SPDX-License-Identifier: GPL-3.0-or-later
// How tests print club records when a comparison fails.
#pragma once

#include <ostream>

#include "files/club.h"

namespace quarnel::files {

// Readable failure messages for records compared whole.
inline void PrintTo(const PlayerRecord& r, std::ostream* os) {
  *os << "{" << r.name << " pw \"" << r.password << "\" rounds " << r.totalRounds << " +" << r.prizes << " -"
      << r.penalties << " =" << r.draws << " score " << r.generalScore << " cycle " << r.cycleRounds << ": +"
      << r.cyclePrizes << " -" << r.cyclePenalties << " =" << r.cycleDraws << " score " << r.cycleScore << " ratings "
      << r.rating << "/" << r.computerRating << "}";
}

}  // namespace quarnel::files
