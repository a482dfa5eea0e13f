// SPDX-License-Identifier: GPL-3.0-or-later
// The computer as an opponent: chooses the search depth for the kind of game
// and the move number, switches the caches and the endgame table on when
// they apply, and seeds the choice among equally good legs. The search runs
// in a ComputerPlayer (a worker thread in the program, at once in tests).
#pragma once

#include <cstdint>
#include <vector>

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
  // The master level: single games are played by the timed search with
  // `moveMs` milliseconds a turn instead of the classic level.
  void SetMaster(bool on, std::int64_t moveMs) {
    m_master = on;
    m_moveMs = moveMs;
  }
  bool Master() const { return m_master; }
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
  bool UsesTimedSearch(Mode mode) const { return m_master && mode == Mode::Single; }

  ComputerPlayer& m_search;
  std::uint64_t m_seedState;
  int m_level = 7;
  int m_itMax = 7;
  bool m_endgameMode = false;
  bool m_master = false;
  std::int64_t m_moveMs = 2000;
  // The timed search finds a whole turn; the legs after its first are played
  // from here when the controller asks for them, without a second search.
  std::vector<rules::Move> m_plannedLegs;
  // The boards of the computer's earlier turns since the last man moved or
  // piece was taken: the master does not go round in a won ending.
  std::vector<rules::Board> m_earlier;
};

}  // namespace quarnel::game
