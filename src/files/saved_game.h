// SPDX-License-Identifier: GPL-3.0-or-later
// Saved games (*.orn): eight lines with the cell codes of rows 3..10
// (columns 3..10 as digits 0..4) and a ninth line with the first mover.
#pragma once

#include <optional>
#include <string>

#include "files/text.h"
#include "rules/board.h"

namespace quarnel::files {

struct SavedGame {
  rules::Board board = rules::Board::Start();
  int playerColour = 2;
};

// Writes the position; the previous file survives a failed write.
std::optional<FileError> SaveGame(const std::string& path, const SavedGame& game);

// Reads a saved game. A file with fewer than nine lines, a row line whose
// first eight characters are not all digits 0..4, or a piece on a light cell
// is refused with the reason. Characters after the eighth are ignored; the
// ninth line "1" gives first mover 1, anything else 2.
Expected<SavedGame> LoadGame(const std::string& path);

}  // namespace quarnel::files
