// SPDX-License-Identifier: GPL-3.0-or-later
// The position model shared by every part of Quarnel: a 12 x 12 byte grid
// with a two-cell border, the piece codes, the two sides and one leg.
#pragma once

#include <array>
#include <cstdint>

namespace quarnel::rules {

// Cell codes. A side s has its man as code s and its king as code s + 2.
enum Cell : std::uint8_t {
  Empty = 0,
  Man1 = 1,
  Man2 = 2,
  King1 = 3,
  King2 = 4,
  Border = 9,
};

// Side 1 is the local player's opponent and moves towards row 10;
// side 2 is the local player and moves towards row 3.
constexpr int kSide1 = 1;
constexpr int kSide2 = 2;

constexpr int kFirstRow = 3;  // playable rows and columns are 3..10
constexpr int kLastRow = 10;
constexpr int kGridSize = 12;

constexpr int OtherSide(int side) { return 3 - side; }
constexpr bool IsDarkCell(int row, int col) { return (row + col) % 2 == 1; }
constexpr bool IsPlayable(int row, int col) {
  return row >= kFirstRow && row <= kLastRow && col >= kFirstRow && col <= kLastRow;
}
constexpr bool IsOwnPiece(int code, int side) { return code == side || code == side + 2; }
constexpr bool IsOpponentPiece(int code, int side) { return IsOwnPiece(code, OtherSide(side)); }

// A 12 x 12 grid of bytes addressed by (row, column), both 1..12, stored row
// after row. It is a plain value: copying it copies the whole position.
// Used both for the position (`Board`) and for the map of movable pieces.
struct Grid {
  std::array<std::uint8_t, kGridSize * kGridSize> cells{};

  constexpr std::uint8_t& at(int row, int col) { return cells[(row - 1) * kGridSize + (col - 1)]; }
  constexpr std::uint8_t at(int row, int col) const { return cells[(row - 1) * kGridSize + (col - 1)]; }

  friend bool operator==(const Grid&, const Grid&) = default;
};

// The position: border cells hold 9, light cells 0, dark cells a piece code.
struct Board : Grid {
  // An empty playable area inside a full border.
  static Board Empty();
  // Twelve men a side: side 1 on rows 3..5, side 2 on rows 8..10.
  static Board Start();
};

// The pieces of the side to move that may move now (1) or not (0).
struct MovableMap : Grid {
  int Count() const;  // marked cells in the playable area
};

// One leg: a step (rows differ by 1) or a jump (rows differ by 2, the jumped
// piece on the midpoint). A multi-jump is a sequence of legs.
struct Move {
  std::int32_t fromRow = 0;
  std::int32_t fromCol = 0;
  std::int32_t toRow = 0;
  std::int32_t toCol = 0;

  constexpr bool IsJump() const { return toRow - fromRow == 2 || fromRow - toRow == 2; }
  friend bool operator==(const Move&, const Move&) = default;
};

// Number of non-empty cells in the playable area (0..24).
std::uint8_t CountPieces(const Board& board);

}  // namespace quarnel::rules
