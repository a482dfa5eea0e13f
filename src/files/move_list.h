// SPDX-License-Identifier: GPL-3.0-or-later
// The move list of the current game: four header lines (date, time, names,
// a blank) followed by one line per move, "NN. A3:B4 F6:E5". It is a value
// the game controller owns and the window shows.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/text.h"

namespace quarnel::files {

struct MoveList {
  std::vector<std::string> lines;  // index k + 3 holds move k
  int moveNumber = 1;              // the move line being filled
  int playerColour = 2;            // first mover; decides the square names
};

// Date and time as the header shows them: "dd.mm.yyyy" and "hh:mm".
struct StartStamp {
  int day = 1, month = 1, year = 2000, hour = 0, minute = 0;
  static StartStamp Now();
};

// A fresh list for a game that starts now: the header lines and MoveNumber 1.
MoveList StartMoveList(const StartStamp& when, const std::string& ownName, const std::string& opponentName,
                       int playerColour);

// Records a completed move of `side` (a capture of several jumps as its last
// jump). The first mover opens a new line; the second mover completes it and
// advances MoveNumber.
void RecordLeg(MoveList& list, int side, int fromRow, int fromCol, int toRow, int toCol);

// True when the last six complete lines are two courses repeated three times:
// texts after the move numbers alternate A, B, A, B, A, B.
bool RepeatedCourses(const MoveList& list);

// Writes the lines as they stand.
std::optional<FileError> SaveMoveList(const std::string& path, const MoveList& list);

}  // namespace quarnel::files
