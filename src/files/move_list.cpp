// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/move_list.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "rules/notation.h"

namespace quarnel::files {

namespace {

// Pads but never cuts: 7 gives "07", while 100 stays "100", so move lines past 99 only grow a
// character wider.
std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

std::string LegText(int fromRow, int fromCol, int toRow, int toCol, int playerColour) {
  return rules::SquareName(fromRow, fromCol, playerColour).Text() + ":" +
         rules::SquareName(toRow, toCol, playerColour).Text();
}

// The line's text from its first "." on; empty when it has none.
std::string AfterNumber(const std::string& line) {
  // The dot is kept and only the number dropped: "12. A3:B4 F6:E5" gives ". A3:B4 F6:E5", so equal
  // courses compare equal whatever their move numbers.
  const auto dot = line.find('.');
  return dot == std::string::npos ? std::string() : line.substr(dot);
}

}  // namespace

StartStamp StartStamp::Now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  // In std::tm months count from 0 and years from 1900, hence the two offsets.
  return {tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min};
}

MoveList StartMoveList(const StartStamp& when, const std::string& ownName, const std::string& opponentName,
                       int playerColour) {
  MoveList list;
  list.playerColour = playerColour;
  list.lines.push_back(TwoDigits(when.day) + "." + TwoDigits(when.month) + "." + std::to_string(when.year));
  list.lines.push_back(TwoDigits(when.hour) + ":" + TwoDigits(when.minute));
  list.lines.push_back(ownName + "/" + opponentName);
  // This fourth header line puts move 1 at index 4, which the "+ 3" in RecordLeg relies on.
  list.lines.push_back(" ");
  list.moveNumber = 1;
  return list;
}

void RecordLeg(MoveList& list, int side, int fromRow, int fromCol, int toRow, int toCol) {
  const std::string leg = LegText(fromRow, fromCol, toRow, toCol, list.playerColour);
  // The first mover's line goes to the end of the list and moveNumber stays, so the reply finds
  // the same line.
  if (side == list.playerColour) {
    list.lines.push_back(TwoDigits(list.moveNumber) + ". " + leg);
    return;
  }
  const std::size_t index = static_cast<std::size_t>(list.moveNumber) + 3;
  // A game loaded from a file may go on with the second mover first: the
  // line it completes does not exist yet, so it is opened with the number.
  while (list.lines.size() <= index) list.lines.push_back(TwoDigits(list.moveNumber) + ".");
  list.lines[index] += " " + leg;
  ++list.moveNumber;
}

bool RepeatedCourses(const MoveList& list) {
  // moveNumber is the line still being filled, so at 7 moves 1 to 6 are complete. Then first is 7
  // - 3 = 4, the index of move 1, and the six lines end at index 9.
  if (list.moveNumber <= 6) return false;
  const std::size_t first = static_cast<std::size_t>(list.moveNumber) - 3;
  if (first + 6 > list.lines.size()) return false;
  std::string text[6];
  for (std::size_t k = 0; k < 6; ++k) text[k] = AfterNumber(list.lines[first + k]);
  return text[0] == text[2] && text[2] == text[4] && text[1] == text[3] && text[3] == text[5];
}

std::optional<FileError> SaveMoveList(const std::string& path, const MoveList& list) {
  return WriteTextLines(path, list.lines);
}

}  // namespace quarnel::files
