// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/game_types.h"

namespace quarnel::game {

// Prints the game's enums, by name where the value has one and otherwise as the type with its
// number, so an unexpected value stays readable. A Mode is printed as its number.
std::ostream& operator<<(std::ostream& os, Side s) {
  switch (s) {
    case Side::None:
      return os << "None";
    case Side::Opponent:
      return os << "Opponent";
    case Side::Player:
      return os << "Player";
  }
  return os << "Side(" << static_cast<int>(s) << ")";
}

std::ostream& operator<<(std::ostream& os, Mode m) { return os << "Mode(" << ModeNumber(m) << ")"; }

std::ostream& operator<<(std::ostream& os, Result r) {
  static const char* const names[] = {"InPlay", "Lost", "Won", "Drawn", "ThreeCourses", "LeftForMenu", "Interrupted"};
  const int n = static_cast<int>(r);
  // The underlying type is unsigned, so only the upper bound needs a check.
  return n < 7 ? os << names[n] : os << "Result(" << n << ")";
}

std::ostream& operator<<(std::ostream& os, Phase p) {
  // Phase starts at 1; the empty entry keeps index and value equal.
  static const char* const names[] = {"", "SetUp", "InProgress", "Over", "Loaded", "LoadedEnded"};
  const int n = static_cast<int>(p);
  return n >= 1 && n <= 5 ? os << names[n] : os << "Phase(" << n << ")";
}

}  // namespace quarnel::game
