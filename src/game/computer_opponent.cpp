// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/computer_opponent.h"

#include "engine/search.h"

namespace quarnel::game {

ComputerOpponent::ComputerOpponent(ComputerPlayer& search, std::uint64_t seed) : m_search(search), m_seedState(seed) {}

// splitmix64: consecutive states give well-spread seeds.
std::uint64_t ComputerOpponent::NextSeed() {
  std::uint64_t z = (m_seedState += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int ComputerOpponent::ChooseItMax(Mode mode, int moveNumber, bool savedGameLoaded, int level) {
  const bool opening = moveNumber <= 2;
  if (mode == Mode::Single) return opening && !savedGameLoaded ? 7 : level;
  return opening ? 7 : 10;  // club games, tournament and rated
}

void ComputerOpponent::GameStarted(Mode) {
  m_search.Cancel();
  m_plannedLegs.clear();
  m_itMax = 7;
  m_endgameMode = false;
}

void ComputerOpponent::YourTurn(const TurnRequest& t) {
  // The rest of a capture the timed search has already chosen, when the
  // controller's position still allows it.
  if (t.continuingCapture && !m_plannedLegs.empty()) {
    const rules::Move next = m_plannedLegs.front();
    m_plannedLegs.erase(m_plannedLegs.begin());
    if (rules::LegalKindOf(t.board, t.movable, rules::kSide1, next) != 0) {
      if (Listener()) Listener()->OpponentLeg(next);
      return;
    }
  }
  m_plannedLegs.clear();
  // Material is judged once per turn, on the position the turn starts from.
  if (!t.continuingCapture && rules::CountPieces(t.board) <= 5) m_endgameMode = true;
  m_itMax = ChooseItMax(t.mode, t.moveNumber, t.savedGameLoaded, m_level);
  engine::SearchRequest request;
  request.board = t.board;
  request.movable = t.movable;
  request.itMax = m_itMax;
  request.cachesOn = engine::CachesFor(m_itMax);
  request.endgameMode = m_endgameMode;
  request.seed = NextSeed();
  if (UsesTimedSearch(t.mode)) {
    request.timed = true;
    request.timeMs = m_moveMs;
    request.quickWhenForced = true;
  }
  m_search.Think(
      request,
      [this](int percent) {
        if (Listener()) Listener()->OpponentThinking(percent);
      },
      [this](const engine::SearchResult& r) {
        if (!Listener() || r.stopped) return;
        if (!r.line.empty() && r.line.front().size() > 1)
          m_plannedLegs.assign(r.line.front().begin() + 1, r.line.front().end());
        if (r.hasMove)
          Listener()->OpponentLeg(r.move);
        else
          Listener()->OpponentCannotMove();
      });
}

void ComputerOpponent::Stop() {
  m_search.Cancel();
  m_plannedLegs.clear();
}

}  // namespace quarnel::game
