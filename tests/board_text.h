// SPDX-License-Identifier: GPL-3.0-or-later
// Test positions as pictures (see rules/picture.h); a bad picture is a
// mistake in the test itself, so it throws.
#pragma once

#include <stdexcept>

#include "rules/picture.h"

namespace quarnel::testing {

inline rules::Board BoardFromRows(const std::array<const char*, 8>& rows) {
  auto b = rules::BoardFromPicture(rows);
  if (!b) throw std::invalid_argument(std::string("bad test board starting ") + rows[0]);
  return *b;
}

}  // namespace quarnel::testing
