// SPDX-License-Identifier: GPL-3.0-or-later
// The computer as an opponent: chooses the search depth for the kind of game
// and the move number, switches the caches and the endgame table on when
// they apply, and seeds the choice among equally good legs. The search runs
// in a ComputerPlayer (a worker thread in the program, at once in tests).
#pragma once

#include <cstdint>

#include "game/computer_player.h"
#include "game/opponent.h"

namespace quarnel::game {

class ComputerOpponent : public Opponent {
 public:
  // `seed` starts the sequence of seeds handed to the searches: the same
  // seed and the same game give the same legs.
  ComputerOpponent(ComputerPlayer& search, std::uint64_t seed);

  // The depth limit of single games: 7, 9, 10 or 11.
  void SetLevel(int level) { m_level = level; }
  int Level() const { return m_level; }
  // The depth of the last search asked for.
  int ItMax() const { return m_itMax; }
  // True from the first position with five pieces or fewer on, for the game.
  bool EndgameMode() const { return m_endgameMode; }

  void GameStarted(Mode mode) override;
  void YourTurn(const TurnRequest& request) override;
  void Stop() override;

  // The depth limit for a game of `mode` at `moveNumber`.
  static int ChooseItMax(Mode mode, int moveNumber, bool savedGameLoaded, int level);

 private:
  std::uint64_t NextSeed();

  ComputerPlayer& m_search;
  std::uint64_t m_seedState;
  int m_level = 7;
  int m_itMax = 7;
  bool m_endgameMode = false;
};

}  // namespace quarnel::game
