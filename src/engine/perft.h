// SPDX-License-Identifier: GPL-3.0-or-later
// The fast turn counter on the engine's bitboards; it must agree with the
// straightforward one of the rules core.
#pragma once

#include <cstdint>

#include "engine/bitboard.h"

namespace quarnel::engine {

// Distinct sequences of `turns` complete turns, `side` to move first.
std::uint64_t Perft(const BitPosition& p, int side, int turns);

}  // namespace quarnel::engine
