// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/board.h"

namespace quarnel::rules {

// Builds the empty and starting grids and counts map entries and pieces; Start lays its men over
// Empty, so the border marks stay.
Board Board::Empty() {
  Board b;
  for (int r = 1; r <= kGridSize; ++r)
    for (int c = 1; c <= kGridSize; ++c) b.at(r, c) = IsPlayable(r, c) ? Cell::Empty : Cell::Border;
  return b;
}

Board Board::Start() {
  Board b = Empty();
  for (int r = kFirstRow; r <= kLastRow; ++r) {
    // Row 5 still gets Man1 and row 8 already Man2; rows 6 and 7 give 0 and stay empty.
    const int code = r <= 5 ? Man1 : r >= 8 ? Man2 : 0;
    if (code == 0) continue;
    for (int c = kFirstRow; c <= kLastRow; ++c)
      if (IsDarkCell(r, c)) b.at(r, c) = static_cast<std::uint8_t>(code);
  }
  return b;
}

int MovableMap::Count() const {
  int n = 0;
  // Only entries equal to 1 count.
  for (int r = kFirstRow; r <= kLastRow; ++r)
    for (int c = kFirstRow; c <= kLastRow; ++c) n += at(r, c) == 1;
  return n;
}

std::uint8_t CountPieces(const Board& board) {
  std::uint8_t n = 0;
  for (int r = kFirstRow; r <= kLastRow; ++r)
    for (int c = kFirstRow; c <= kLastRow; ++c) n += board.at(r, c) != 0;
  return n;
}

}  // namespace quarnel::rules
