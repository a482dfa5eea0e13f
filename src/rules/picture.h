// SPDX-License-Identifier: GPL-3.0-or-later
// Positions written as small pictures, for the tools, the benchmark suite
// and tests: eight strings for rows 3..10, one character per column 3..10.
// '.' or ' ' empty, 'x' man of side 1, 'o' man of side 2, 'X' and 'O' kings.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "rules/board.h"

namespace quarnel::rules {

// nullopt when a row is not 8 cells long, holds another character, or puts
// a piece on a light cell.
inline std::optional<Board> BoardFromPicture(const std::array<const char*, 8>& rows) {
  Board b = Board::Empty();
  for (int i = 0; i < 8; ++i) {
    const std::string row = rows[static_cast<std::size_t>(i)];
    if (row.size() != 8) return std::nullopt;
    for (int j = 0; j < 8; ++j) {
      const std::string codes = ".xoXO";
      char ch = row[static_cast<std::size_t>(j)];
      if (ch == ' ') ch = '.';
      const auto code = codes.find(ch);
      if (code == std::string::npos) return std::nullopt;
      if (code != 0 && !IsDarkCell(i + 3, j + 3)) return std::nullopt;
      b.at(i + 3, j + 3) = static_cast<std::uint8_t>(code);
    }
  }
  return b;
}

// The picture of the playable area, rows separated by '\n'.
inline std::string PictureOf(const Board& b) {
  std::string out;
  for (int r = kFirstRow; r <= kLastRow; ++r) {
    for (int c = kFirstRow; c <= kLastRow; ++c) out += ".xoXO"[b.at(r, c) <= 4 ? b.at(r, c) : 0];
    out += '\n';
  }
  return out;
}

}  // namespace quarnel::rules
