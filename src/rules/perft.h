// SPDX-License-Identifier: GPL-3.0-or-later
// Counting turn sequences: the reference check of the move generator.
#pragma once

#include <cstdint>

#include "rules/play.h"

namespace quarnel::rules {

// The number of distinct sequences of `turns` complete turns from `pos`; a
// turn is every leg of one side, capture continuations included. Paths are
// counted, not merged. Straightforward and exact; the engine has a faster
// counter that must agree with this one.
std::uint64_t Perft(const Position& pos, int turns);

}  // namespace quarnel::rules
