// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/bitboard.h"

namespace quarnel::engine {

// Converts between the rules' board and the engine's bit masks by walking the 64 squares, each
// mapped through RowOf and ColOf, so that all three functions agree on which bit is which cell.
BitPosition FromBoard(const rules::Board& board) {
  BitPosition p;
  for (int sq = 0; sq < 64; ++sq) {
    switch (board.at(RowOf(sq), ColOf(sq))) {
      case rules::Man1:
        p.men[1] |= Bit(sq);
        break;
      case rules::Man2:
        p.men[2] |= Bit(sq);
        break;
      case rules::King1:
        p.kings[1] |= Bit(sq);
        break;
      case rules::King2:
        p.kings[2] |= Bit(sq);
        break;
      default:
        break;
    }
  }
  return p;
}

rules::Board ToBoard(const BitPosition& p) {
  rules::Board b = rules::Board::Empty();
  for (int sq = 0; sq < 64; ++sq) {
    const Bits m = Bit(sq);
    std::uint8_t code = 0;
    // A cell belongs to at most one mask. Were two to overlap, the later test would win, a king
    // over a man.
    if (p.men[1] & m) code = rules::Man1;
    if (p.men[2] & m) code = rules::Man2;
    if (p.kings[1] & m) code = rules::King1;
    if (p.kings[2] & m) code = rules::King2;
    b.at(RowOf(sq), ColOf(sq)) = code;
  }
  return b;
}

Bits FromMap(const rules::MovableMap& map) {
  Bits b = 0;
  for (int sq = 0; sq < 64; ++sq)
    if (map.at(RowOf(sq), ColOf(sq)) == 1) b |= Bit(sq);
  return b;
}

}  // namespace quarnel::engine
