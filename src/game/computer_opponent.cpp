// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/computer_opponent.h"

#include "engine/search.h"

namespace quarnel::game {

// Answers each turn request with one leg, either from the rest of a capture already planned or
// from a new search. The search reports back through callbacks, which hand the leg to the listener
// and keep the later legs for the next request. Between turns the object remembers the planned
// legs, the earlier boards and the endgame switch; a new game clears these three, but the seed
// sequence runs on.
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
  // At level 9, move 2 of a fresh single game searches to 7 and move 3 to 9; a loaded game uses 9
  // at once.
  if (mode == Mode::Single) return opening && !savedGameLoaded ? 7 : level;
  return opening ? 7 : 10;  // club games, tournament and rated
}

void ComputerOpponent::GameStarted(Mode) {
  m_search.Cancel();
  m_plannedLegs.clear();
  m_earlier.clear();
  m_itMax = 7;
  m_endgameMode = false;
}

namespace {

// Only kings moved from `before` to `after`: the same men, the same count.
bool OnlyKingsMoved(const rules::Board& before, const rules::Board& after) {
  // Equal counts are needed because a captured king would leave every man in place and pass the
  // square check below.
  if (rules::CountPieces(before) != rules::CountPieces(after)) return false;
  for (int r = rules::kFirstRow; r <= rules::kLastRow; ++r)
    for (int c = rules::kFirstRow; c <= rules::kLastRow; ++c) {
      const auto a = before.at(r, c), b = after.at(r, c);
      if ((a == rules::Man1 || a == rules::Man2 || b == rules::Man1 || b == rules::Man2) && a != b) return false;
    }
  return true;
}

}  // namespace

void ComputerOpponent::YourTurn(const TurnRequest& t) {
  // The rest of a capture the timed search has already chosen, when the
  // controller's position still allows it.
  if (t.continuingCapture && !m_plannedLegs.empty()) {
    const rules::Move next = m_plannedLegs.front();
    // Removed before the listener hears of it, since playing the leg can end the game and call
    // Stop, which clears this list.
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
  if (!t.continuingCapture) {
    if (!m_earlier.empty() && !OnlyKingsMoved(m_earlier.back(), t.board)) m_earlier.clear();
  }
  engine::SearchRequest request;
  request.board = t.board;
  request.movable = t.movable;
  request.itMax = m_itMax;
  request.cachesOn = engine::CachesFor(m_itMax);
  request.endgameMode = m_endgameMode;
  // Planned legs return earlier and use up no seed.
  request.seed = NextSeed();
  if (UsesTimedSearch(t.mode)) {
    request.timed = true;
    request.timeMs = m_moveMs;
    request.quickWhenForced = true;
    if (!t.continuingCapture) request.earlier = m_earlier;
  }
  // Added after the request took its copy, so the search sees only boards from before this turn.
  if (!t.continuingCapture) m_earlier.push_back(t.board);
  m_search.Think(
      request,
      [this](int percent) {
        if (Listener()) Listener()->OpponentThinking(percent);
      },
      [this](const engine::SearchResult& r) {
        if (!Listener() || r.stopped) return;
        // The plan is stored before the leg is reported; the other way round, a Stop during the
        // report would be undone. A three-leg capture leaves two legs here.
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
