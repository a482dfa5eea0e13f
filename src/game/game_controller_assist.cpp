// SPDX-License-Identifier: GPL-3.0-or-later
// What a player expects beyond the rules in a single game against the
// computer: the full record of the game, taking a turn back and a hint.
// None of it is offered in a counted game (tournament, rated, network or
// world games), whose course and clocks stay exactly as played.
#include "game/game_controller.h"
#include "game/side_search.h"

namespace quarnel::game {

void GameController::RestartRecord(const rules::Board& start, Side startSide) {
  m_record = rules::GameRecord{};
  m_record.start = start;
  m_record.startSide = SideNumber(startSide);
  m_record.firstMover = SideNumber(m_playerColour);
  m_turnLegs.clear();
  m_turnStarts.clear();
  ClearHint();
}

void GameController::RecordTurn(Side side) {
  m_record.turns.push_back(rules::Turn{SideNumber(side), std::move(m_turnLegs)});
  m_turnLegs.clear();
}

// The player's turn in a game going on: surrender, save and leaving are on,
// the draw offer once the game is long enough.
void GameController::OpenPlayerTurnCommands() {
  Commands c = m_commands;
  c.surrender = c.save = c.toMenu = true;
  c.draw = m_moveList.moveNumber > kDrawAllowedAfter;
  SetCommands(c);
}

void GameController::RememberTurnStart() {
  if (m_mode != Mode::Single || m_opponent->SharesTheGame()) return;
  TurnStart s;
  s.pos = m_pos;
  s.moveList = m_moveList;
  s.player = m_playerClock;
  s.opponent = m_opponentClock;
  s.turns = m_record.turns.size();
  s.lastMover = m_lastMover;
  s.phase = m_phase;
  m_turnStarts.push_back(std::move(s));
}

bool GameController::CanTakeBack() const {
  if (!SingleAgainstComputer() || m_questionDepth > 0 || m_drawOfferPending || m_turnStarts.empty()) return false;
  // Something was played since the player's turn last began...
  const TurnStart& last = m_turnStarts.back();
  if (!m_turnLegs.empty() || m_record.turns.size() > last.turns || m_awaitingLeg) return true;
  // ...or the player is at the start of a turn that had one before it.
  return m_turnStarts.size() >= 2;
}

void GameController::TakeBack() {
  if (!CanTakeBack()) return;
  const TurnStart& last = m_turnStarts.back();
  const bool turnUnderway = !m_turnLegs.empty() || m_record.turns.size() > last.turns || m_awaitingLeg;
  if (!turnUnderway) m_turnStarts.pop_back();
  // A search still running belongs to a position that is gone.
  ForgetOpponent();
  ClearHint();
  const TurnStart& to = m_turnStarts.back();
  const double now = m_time.Now();
  m_pos = to.pos;
  m_moveList = to.moveList;
  m_record.turns.resize(to.turns);
  m_turnLegs.clear();
  m_lastMover = to.lastMover;
  m_phase = to.phase;
  // The clocks stand as they stood; the player's runs again from now on,
  // unless the player's very first turn (never charged) is played again.
  m_playerClock = to.player;
  m_opponentClock = to.opponent;
  m_opponentClock.running = false;
  if (m_playerClock.running) m_playerClock.Start(now);
  m_view.BoardChanged();
  m_view.MoveListChanged();
  RefreshMaterial();
  m_view.TurnIndicator(Side::Player);
  ShowClocks();
  OpenPlayerTurnCommands();
}

void GameController::SetHintSearch(ComputerPlayer* search, std::function<int(int, bool)> depth) {
  ClearHint();
  m_hintSearch = search;
  m_hintDepth = std::move(depth);
}

bool GameController::CanHint() const {
  return m_hintSearch && SingleAgainstComputer() && InputAccepted() && !m_hintPending;
}

void GameController::Hint() {
  if (!CanHint()) return;
  const int depth = m_hintDepth ? m_hintDepth(m_moveList.moveNumber, m_savedGameLoaded) : 7;
  const rules::Position asked = m_pos;
  m_hintPending = true;
  m_hint.reset();
  m_view.HintChanged();
  const bool timed = m_hintMs > 0;
  const engine::SearchRequest request = timed ? TimedSearchFor(asked, m_hintMs) : SearchFor(asked, depth);
  m_hintSearch->Think(request, {}, [this, asked, timed](const engine::SearchResult& result) {
    // An answer for a position that is gone is dropped (ClearHint cancels).
    if (!m_hintPending || result.stopped || !(m_pos.board == asked.board) || m_pos.sideToMove != asked.sideToMove)
      return;
    m_hintPending = false;
    if (result.hasMove) {
      // The timed search plays either side on the real board.
      const rules::Move leg = timed ? result.move : ChosenLeg(asked, result);
      if (rules::LegalKindOf(m_pos.board, m_pos.movable, m_pos.sideToMove, leg) != 0) m_hint = leg;
    }
    m_view.HintChanged();
  });
}

void GameController::ClearHint() {
  if (m_hintPending && m_hintSearch) m_hintSearch->Cancel();
  const bool shown = m_hint.has_value() || m_hintPending;
  m_hintPending = false;
  m_hint.reset();
  if (shown) m_view.HintChanged();
}

}  // namespace quarnel::game
