// SPDX-License-Identifier: GPL-3.0-or-later
// Portable Draughts Notation for English draughts: games as text other
// programs and players exchange. Squares are numbered 1..32 from the back
// rank of the side that moves first ("Black", squares 1..12 at the start)
// to the back rank of the other side ("White", 21..32).
//
// The game's sides 1 and 2 are mapped on the two colours by `blackSide`:
// the side that plays Black.
//
// Reading is strict: every move is played through the rules from the
// game's start (or its FEN position) and the first fault stops the reading.
// Everything read is bounded (file size, tags, moves, texts).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/text.h"
#include "rules/game_record.h"

namespace quarnel::files {

// How a game ended, in the notation's own terms.
enum class PdnOutcome { Unknown, WhiteWins, BlackWins, Draw };

// "1-0", "0-1", "1/2-1/2" or "*".
std::string_view PdnResultText(PdnOutcome outcome);

struct PdnGame {
  // The tag pairs other than Result, GameType, SetUp and FEN, in order
  // (those four follow from the other fields), UTF-8.
  std::vector<std::pair<std::string, std::string>> tags;
  rules::GameRecord record;  // record.firstMover plays Black
  PdnOutcome outcome = PdnOutcome::Unknown;

  // The value of a tag, or an empty text.
  std::string Tag(std::string_view name) const;
};

// Limits of what the reader takes.
constexpr std::size_t kPdnMaxBytes = 4u << 20;
constexpr std::size_t kPdnMaxGames = 20000;
constexpr std::size_t kPdnMaxTags = 64;
constexpr std::size_t kPdnMaxTagValue = 255;
constexpr std::size_t kPdnMaxTurns = 1000;
constexpr std::size_t kPdnMaxMoveText = 64;

// Square numbers: 1..32 for a dark playable cell, 0 for anything else.
int PdnSquare(int row, int col, int blackSide);
// The cell of square 1..32; false for any other number.
bool PdnCell(int square, int blackSide, int& row, int& col);

// A turn as the notation writes it: "11-15", or a capture with every
// landing square, "9x18x27".
std::string PdnMoveText(const rules::Turn& turn, int blackSide);
// A position in the notation's FEN form: the colour to move, then White's
// and Black's squares in ascending order, kings marked "K":
// "B:W21,22,K30:B1,K5".
std::string PdnFen(const rules::Board& board, int sideToMove, int blackSide);
// Reads a FEN text; nullopt when it is not a position of this game (more
// than twelve pieces a side, a square twice, a man on its crowning row...).
std::optional<rules::Position> ParsePdnFen(std::string_view fen, int blackSide);

// The game as lines of text (tags, a blank line, the move text wrapped
// below 80 characters, ending with the result).
std::vector<std::string> PdnLines(const PdnGame& game);

// Writes the game as a file of the program (Windows-1251, CR LF), through a
// temporary file.
std::optional<FileError> SavePdn(const std::string& path, const PdnGame& game);

// Why reading stopped.
enum class PdnFault {
  None,
  File,             // cannot be read, or too large
  NoGame,           // no game in the text
  BadTag,           // a tag pair that is not [Name "value"], or too many or too long
  WrongGameType,    // a GameType other than English draughts
  BadFen,           // a start position that is not one of this game
  UnreadableMove,   // a move that is not squares joined by "-" or "x"
  IllegalMove,      // a move the rules do not allow there
  AmbiguousMove,    // a shortened capture that fits more than one path
  MoveAfterResult,  // moves after a game's result
  NoResult,         // a move text without its result at the end
  ResultMismatch,   // the Result tag and the result at the end differ
  Unclosed,         // a comment or variation that is never closed
  TooLong,          // more moves or games than the reader takes
};

struct PdnError {
  PdnFault fault = PdnFault::None;
  int game = 0;      // 1-based number of the game at fault; 0 for the file
  std::string move;  // the move as written (move faults only), at most kPdnMaxMoveText bytes
  int line = 0;      // 1-based line of the fault
  // An English description naming the game and the move.
  std::string Message() const;
};

struct PdnReadResult {
  std::vector<PdnGame> games;  // every game read before any fault
  std::optional<PdnError> error;
};

// Reads every game of a PDN text (UTF-8).
PdnReadResult ReadPdn(std::string_view text, int blackSide);
// Reads a PDN file: UTF-8 when it is valid UTF-8, Windows-1251 otherwise.
PdnReadResult LoadPdn(const std::string& path, int blackSide);

}  // namespace quarnel::files
