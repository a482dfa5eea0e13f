// SPDX-License-Identifier: GPL-3.0-or-later
// The world online tournament's rules apart from its windows: a new
// tournament account and its key, the date text, the check of a table's
// address, the game about to be played and the rating after its result.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "club_wire/wire.h"
#include "game/game_types.h"

namespace quarnel::dialogs {

// How the tournament windows tell the player something; the message window
// by default.
using TourMessageFn = std::function<void(const QString& line1, const QString& line2)>;

// A new tournament account: nick, city and e-mail empty, country "1-001",
// sex "M", no dates, rating 1000.
club::TNuvTour PresetTourAccount();
// A fresh account key: 30 characters of the 62 letters and digits, drawn
// from the system's secure generator.
std::string NewTourKey();
// Today in the system's short date form (dd.MM.yyyy).
std::string TodayText();
// A table's address as the service hands it on: four decimal groups of at
// most three digits, each 0-255; nothing else is connected to.
bool IsTableAddress(const std::string& ip);

// A world tournament game about to start or being played: the account,
// the rating before the game and the opponent's rating.
struct WorldGame {
  club::TNuvTour account;
  int ratingBefore = 1000;
  int opponentRating = 1000;
  bool server = false;
};

// The account's rating after the game's result (from the rating before it)
// with the game's date; what goes to the service.
club::TNuvTour RatedAccount(const WorldGame& game, game::Result result);

}  // namespace quarnel::dialogs
