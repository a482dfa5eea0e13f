// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/side_search.h"

namespace quarnel::game {

namespace {
// Builds search requests from a position and reads the answers back. SearchFor gives the engine a
// side 1 problem: with side 2 to move, board and movable map are turned and the pieces swapped,
// and ChosenLeg turns the leg back. TimedSearchFor keeps the real board and names the side
// instead. ValueForSide2 takes a result's value as the mover's and negates it when side 1 moves.
constexpr int kTurned = rules::kFirstRow + rules::kLastRow;  // row r turns to kTurned - r
}

rules::Board SwappedSides(const rules::Board& board) {
  rules::Board out = rules::Board::Empty();
  for (int r = rules::kFirstRow; r <= rules::kLastRow; ++r)
    for (int c = rules::kFirstRow; c <= rules::kLastRow; ++c) {
      std::uint8_t code = board.at(r, c);
      // An odd code goes up by one and an even one down, which exchanges the two codes of a pair;
      // codes outside Man1 to King2 are copied as they are.
      if (code >= rules::Man1 && code <= rules::King2) code = static_cast<std::uint8_t>(code % 2 ? code + 1 : code - 1);
      out.at(kTurned - r, kTurned - c) = code;
    }
  return out;
}

// Turning twice gives the leg back, since kTurned - (kTurned - r) is r, so one function serves
// both directions.
rules::Move SwappedLeg(const rules::Move& leg) {
  return {kTurned - leg.fromRow, kTurned - leg.fromCol, kTurned - leg.toRow, kTurned - leg.toCol};
}

engine::SearchRequest SearchFor(const rules::Position& pos, int itMax, std::uint64_t seed) {
  engine::SearchRequest request;
  request.itMax = itMax;
  request.cachesOn = engine::CachesFor(itMax);
  request.endgameMode = rules::CountPieces(pos.board) <= 5;
  request.seed = seed;
  if (pos.sideToMove == rules::kSide1) {
    request.board = pos.board;
    request.movable = pos.movable;
    return request;
  }
  request.board = SwappedSides(pos.board);
  request.movable.captureDue = pos.movable.captureDue;
  for (int r = rules::kFirstRow; r <= rules::kLastRow; ++r)
    for (int c = rules::kFirstRow; c <= rules::kLastRow; ++c)
      request.movable.map.at(kTurned - r, kTurned - c) = pos.movable.map.at(r, c);
  return request;
}

engine::SearchRequest TimedSearchFor(const rules::Position& pos, std::int64_t ms, int maxDepth) {
  engine::SearchRequest request;
  request.board = pos.board;
  request.movable = pos.movable;
  request.side = pos.sideToMove;
  request.timed = true;
  request.timeMs = ms;
  request.maxDepth = maxDepth;
  return request;
}

rules::Move ChosenLeg(const rules::Position& pos, const engine::SearchResult& result) {
  return pos.sideToMove == rules::kSide1 ? result.move : SwappedLeg(result.move);
}

double ValueForSide2(const rules::Position& pos, const engine::SearchResult& result) {
  return pos.sideToMove == rules::kSide2 ? result.value : -result.value;
}

}  // namespace quarnel::game
