// SPDX-License-Identifier: GPL-3.0-or-later
// The game's vocabulary at the controller's interface. The numbers behind
// each value are the ones the files, the club tables and the words table
// store, so they stay fixed; everything above the controller speaks in these
// names.
#pragma once

#include <cstdint>
#include <ostream>

namespace quarnel::game {

// Side 1 is the local player's opponent (the computer or a remote person),
// side 2 the local player. The same numbers name the first mover.
enum class Side : std::uint8_t { None = 0, Opponent = 1, Player = 2 };

constexpr int SideNumber(Side s) { return static_cast<int>(s); }
constexpr Side SideOf(int n) { return n == 1 ? Side::Opponent : n == 2 ? Side::Player : Side::None; }

// The kind of game. Club tournament games carry the member's slot (1-5) as
// their number; a new club player's first game and a network tournament game
// share 6.
enum class Mode : std::uint8_t {
  None = 0,
  Member1 = 1,
  Member2 = 2,
  Member3 = 3,
  Member4 = 4,
  Member5 = 5,
  NewPlayer = 6,
  Single = 7,
  WorldTournament = 9,
  ClubRated = 10,
};

constexpr int ModeNumber(Mode m) { return static_cast<int>(m); }
// The mode of a number as the club windows hand it over; unknown numbers are None.
constexpr Mode ModeOf(int n) { return (n >= 0 && n <= 7) || n == 9 || n == 10 ? static_cast<Mode>(n) : Mode::None; }
// Games of the local club: members, a new player, the club-rated game.
constexpr bool IsClubMode(Mode m) { return (m >= Mode::Member1 && m <= Mode::NewPlayer) || m == Mode::ClubRated; }

// How the game stands, from the local player's side.
// Interrupted: a network game cut off with no winner; nothing counts it.
enum class Result : std::uint8_t {
  InPlay = 0,
  Lost = 1,
  Won = 2,
  Drawn = 3,
  ThreeCourses = 4,
  LeftForMenu = 5,
  Interrupted = 6
};

// SetUp until the first completed turn, then InProgress; Loaded after a saved
// game was loaded; a turn that ends the game moves SetUp/InProgress to Over
// and Loaded to LoadedEnded until the game's end has been processed.
enum class Phase : std::uint8_t { SetUp = 1, InProgress = 2, Over = 3, Loaded = 4, LoadedEnded = 5 };

std::ostream& operator<<(std::ostream& os, Side s);
std::ostream& operator<<(std::ostream& os, Mode m);
std::ostream& operator<<(std::ostream& os, Result r);
std::ostream& operator<<(std::ostream& os, Phase p);

}  // namespace quarnel::game
