// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/game_record.h"

namespace quarnel::rules {

// Replays and enumerates whole turns by sending single legs through PlayLeg, whose result tells
// whether the move has passed to the other side. PlayTurn works on a copy and commits it only
// after the last leg, PositionAfter chains it over a record up to the first turn that fails, and
// AllTurns collects complete turns by recursion.
bool PlayTurn(Position& pos, const Turn& turn) {
  if (turn.legs.empty() || turn.side != pos.sideToMove) return false;
  Position next = pos;
  for (std::size_t i = 0; i < turn.legs.size(); ++i) {
    const Move& leg = turn.legs[i];
    if (LegalKindOf(next.board, next.movable, next.sideToMove, leg) == 0) return false;
    const bool passed = PlayLeg(next, leg);
    // A turn ends exactly when the rules pass the move on.
    if (passed != (i + 1 == turn.legs.size())) return false;
  }
  pos = next;
  return true;
}

Position PositionAfter(const GameRecord& record, std::size_t count, std::size_t* played) {
  Position pos = record.StartPosition();
  std::size_t n = 0;
  for (; n < count && n < record.turns.size(); ++n)
    if (!PlayTurn(pos, record.turns[n])) break;
  if (played) *played = n;
  return pos;
}

namespace {

// `partial` is one shared buffer: a leg is pushed before the recursion and popped after it, so
// `out` receives copies of finished paths only.
void Extend(const Position& pos, Turn& partial, std::vector<Turn>& out) {
  ForEachLeg(pos.board, pos.movable, pos.sideToMove, [&](int, const Move& leg) {
    Position next = pos;
    partial.legs.push_back(leg);
    if (PlayLeg(next, leg))
      out.push_back(partial);
    else
      Extend(next, partial, out);
    partial.legs.pop_back();
    return true;
  });
}

}  // namespace

std::vector<Turn> AllTurns(const Position& pos) {
  std::vector<Turn> out;
  Turn partial;
  partial.side = pos.sideToMove;
  Extend(pos, partial, out);
  return out;
}

}  // namespace quarnel::rules
