// SPDX-License-Identifier: GPL-3.0-or-later
// The world online tournament's rules apart from its windows: a new
// tournament account and its key, the date text, the check of a table's
// address, the game about to be played and the rating after its result.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>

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
// An address others on the internet can reach: an IPv4 address outside
// the private (10/8, 172.16/12, 192.168/16), carrier (100.64/10), loopback
// (127/8) and link-local (169.254/16) ranges.
bool IsPublicAddress(const QString& ip);
// The own addresses the tournament window offers, at most six: the
// interface addresses (at most four), the outside address when known,
// then the loopback.
QStringList TourAddresses(const QStringList& local, const QString& outside);
// The address a table is published with unless the player picks another:
// the first public address, else the outside address, else the first.
int PreferredTourAddress(const QStringList& addresses, const QString& outside);

// A world tournament game about to start or being played: the account,
// the rating before the game and the opponent's rating.
struct WorldGame {
  club::TNuvTour account;
  int ratingBefore = 1000;
  int opponentRating = 1000;
  bool server = false;
  // The id both copies agreed for the game (empty with an older copy);
  // the provisional loss and the result are reported under it.
  std::string gameId;
};

// What a result claims under the game's id.
std::string_view TourClaim(game::Result result);

// The account's rating after the game's result (from the rating before it)
// with the game's date; what goes to the service.
club::TNuvTour RatedAccount(const WorldGame& game, game::Result result);

}  // namespace quarnel::dialogs
