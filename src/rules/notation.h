// SPDX-License-Identifier: GPL-3.0-or-later
// Names of squares as the players see them: a column letter A..H and a row
// digit 1..8, oriented so that the first mover's starting rows are 1..3.
#pragma once

#include <string>

namespace quarnel::rules {

struct SquareLabel {
  std::string letter;  // one character, "A".."H"
  std::string digit;   // one character, "1".."8"
  std::string Text() const { return letter + digit; }
};

// `playerColour` names the first mover (1 or 2). With 1, columns 10..3 are
// A..H and rows 3..10 are 1..8; with 2, columns 3..10 are A..H and rows
// 10..3 are 1..8.
inline SquareLabel SquareName(int row, int col, int playerColour) {
  const bool first1 = playerColour == 1;
  const char letter = static_cast<char>('A' + (first1 ? 10 - col : col - 3));
  const char digit = static_cast<char>('1' + (first1 ? row - 3 : 10 - row));
  return {std::string(1, letter), std::string(1, digit)};
}

}  // namespace quarnel::rules
