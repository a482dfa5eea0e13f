// SPDX-License-Identifier: GPL-3.0-or-later
// A game as a sequence of whole turns: where it started and every leg of
// every turn, a multi-jump with each of its jumps. The move list the window
// shows keeps a capture as its last jump only; this record keeps the full
// path, so that a game can be written in the interchange notation, taken
// back and stepped through again.
#pragma once

#include <cstddef>
#include <vector>

#include "rules/board.h"
#include "rules/play.h"

namespace quarnel::rules {

// One side's turn: a single step, or every jump of a capture in order.
struct Turn {
  int side = kSide2;
  std::vector<Move> legs;

  friend bool operator==(const Turn&, const Turn&) = default;
};

struct GameRecord {
  Board start = Board::Start();
  int startSide = kSide2;   // the side to move in `start`
  int firstMover = kSide2;  // the side that opens a game from the start position
  std::vector<Turn> turns;

  // The start position with its side to move.
  Position StartPosition() const { return Position::At(start, startSide); }
  // True when the game began from the usual start with the first mover to move.
  bool FromInitialPosition() const { return start == Board::Start() && startSide == firstMover; }

  friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

// Plays one whole turn on `pos`: every leg must be legal in its place, and
// the last one must pass the turn. On failure `pos` is left unchanged and the
// result is false.
bool PlayTurn(Position& pos, const Turn& turn);

// The position after the first `count` turns (all of them when count is
// larger), or the position before the first turn that does not play.
// `played` receives the number of turns actually played.
Position PositionAfter(const GameRecord& record, std::size_t count, std::size_t* played = nullptr);

// Every whole turn the side to move may play in `pos`, in the order the
// legs are generated. Captures are followed to their end.
std::vector<Turn> AllTurns(const Position& pos);

}  // namespace quarnel::rules
