// SPDX-License-Identifier: GPL-3.0-or-later
// The local club's side of a game: who opens a tournament game, and what a
// finished or abandoned game does to the member's record, the cycles of ten,
// the ratings against the computer and the Champions Top 10. Every change is
// written to the club file at once.
#pragma once

#include <optional>
#include <string>

#include "files/club.h"

namespace quarnel::game {

class ClubTournament {
 public:
  // Works on `log`, which the caller keeps (the window shows it too), and
  // writes it to `clubPath` after every change.
  ClubTournament(std::string clubPath, files::ClubLog& log) : m_path(std::move(clubPath)), m_log(log) {}

  files::ClubLog& Log() { return m_log; }
  const files::ClubLog& Log() const { return m_log; }
  const std::string& Path() const { return m_path; }

  // Who moves first in a game of this mode: a new player's first game opens
  // with the computer; a member's games alternate with the number of games
  // they have finished (even: the computer opens).
  int FirstMover(int gameMode) const;

  // A new player waits in the working slot until their first game counts.
  void EnterNewPlayer(const std::string& name, const std::string& password);
  // Before a new player's first game both ratings start at 1200.
  void PrepareGame(int gameMode);

  // What a finished game did to the club.
  struct Outcome {
    bool cycleComplete = false;
    files::TopTenResult top;  // the Top 10 decision when the cycle completed
    int cycleScore = 0;       // the cycle's score before the reset
    int newGameMode = 0;      // tournament games end with the record in slot 6
    std::optional<files::FileError> writeError;
  };
  // Counts a game of a tournament mode (1-6) or a club-rated game (10) with
  // its result value (-1 lost, 1 won, 0 drawn).
  Outcome RecordResult(int gameMode, int resultValue);

  // A tournament game left while in play: the member leaves the table.
  std::optional<files::FileError> Abandon(int gameMode);

 private:
  std::string m_path;
  files::ClubLog& m_log;
};

}  // namespace quarnel::game
