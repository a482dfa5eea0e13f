// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/saved_game.h"

#include <vector>

namespace quarnel::files {

using rules::kFirstRow;
using rules::kLastRow;

// Rows go out top down, each cell as the character '0' plus its code, so code 3 becomes "3".
// kFirstRow and kLastRow bound the columns too, as the board is square.
std::optional<FileError> SaveGame(const std::string& path, const SavedGame& game) {
  std::vector<std::string> lines;
  for (int r = kFirstRow; r <= kLastRow; ++r) {
    std::string line;
    for (int c = kFirstRow; c <= kLastRow; ++c) line += static_cast<char>('0' + game.board.at(r, c));
    lines.push_back(line);
  }
  // Any value but 1 is written as "2", matching how LoadGame reads this line.
  lines.push_back(game.playerColour == 1 ? "1" : "2");
  return WriteTextLines(path, lines);
}

Expected<SavedGame> LoadGame(const std::string& path) {
  auto lines = ReadTextLines(path);
  if (!lines) return lines.error();
  // This check makes the index 8 below and every row index valid.
  if (lines->size() < 9)
    return FileError{path, "has " + std::to_string(lines->size()) + " lines, a saved game needs 9"};
  SavedGame game;
  // SavedGame starts out with the opening position, so the board is cleared before the cells are
  // filled in.
  game.board = rules::Board::Empty();
  for (int r = kFirstRow; r <= kLastRow; ++r) {
    const std::string& line = (*lines)[static_cast<std::size_t>(r - kFirstRow)];
    const std::string lineName = "line " + std::to_string(r - kFirstRow + 1);
    if (line.size() < 8) return FileError{path, lineName + " is shorter than 8 cells"};
    for (int c = kFirstRow; c <= kLastRow; ++c) {
      const char ch = line[static_cast<std::size_t>(c - kFirstRow)];
      // A non-ASCII character fails here on its first byte, whether char is signed or not; the
      // message then avoids quoting half a character.
      if (ch < '0' || ch > '4')
        return FileError{path, lineName + " holds " +
                                   (static_cast<unsigned char>(ch) < 0x80 ? "'" + std::string(1, ch) + "'"
                                                                          : std::string("a letter")) +
                                   " where a digit 0 to 4 belongs"};
      // Columns are reported from 1, so c = 3 is column 1.
      if (ch != '0' && !rules::IsDarkCell(r, c))
        return FileError{path, lineName + " has a piece on a light cell (column " + std::to_string(c - 2) + ")"};
      game.board.at(r, c) = static_cast<std::uint8_t>(ch - '0');
    }
  }
  game.playerColour = (*lines)[8] == "1" ? 1 : 2;
  return game;
}

}  // namespace quarnel::files
