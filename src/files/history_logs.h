// SPDX-License-Identifier: GPL-3.0-or-later
// The two history logs beside the program: Quarnel.clb (the local club and
// its Top 10) and Quarnel.net (network games, one entry per pair of players).
// Both are fixed-width text ending in a tag line and a seal line; the seal
// holds three check sums over the lines above it, so a file changed by hand
// is recognised. Every write here goes out already sealed, in one step, so an
// interrupted write can never leave a file that the next start refuses.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "files/club.h"
#include "files/text.h"

namespace quarnel::files {

enum class LogKind { Club, Net };

// The log kind named by a file's extension (".clb", ".net", any case).
std::optional<LogKind> LogKindOf(const std::string& path);

// The result of checking a log, by its number.
enum class LogCheck {
  Valid = 0,
  Missing = 1,       // the file cannot be opened
  ShortLine = 2,     // a line is missing or shorter than its layout
  SealMismatch = 3,  // the check sums do not match the lines
  WrongTag = 4,      // the tag line belongs to another game, version or log
};
const char* Describe(LogCheck check);

// Checks a log without reading its values. Every test is made; the last one
// that fails decides the result.
LogCheck CheckLog(const std::string& path, LogKind kind);

// Recomputes the seal line from the file on disk (keeping its first ten
// characters) and rewrites the file. A file that cannot be read, or that
// lacks lines, is left alone and the reason returned.
std::optional<FileError> ResealLog(const std::string& path, LogKind kind);

// Reads the club file. Refused with the reason when lines are missing or too
// short, a number or password field cannot be read. The rounds of the
// current cycle are the total rounds modulo 10.
Expected<ClubLog> ReadClubLog(const std::string& path);

// Writes the club file, sealed. On failure nothing on disk changes and the
// error names the file.
std::optional<FileError> WriteClubLog(const ClubLog& club, const std::string& path);

// The club's statistics marker: characters 8-10 of the seal line. When it
// reads "zur" the start-up statistics call is not made.
std::string StatisticsMarker(const ClubLog& club);

// One entry of the network games history, the local player first after the
// entry's last game. A default-constructed entry is free (games played -1).
// Draws are the games played minus the two win counts.
struct NetEntry {
  std::string date;  // "dd.mm.yyyy", as the first line of the move list
  std::string firstName;
  std::string secondName;
  int firstWins = 0;
  int secondWins = 0;
  int gamesPlayed = -1;

  bool IsFree() const { return gamesPlayed < 0; }
  int Draws() const { return gamesPlayed - firstWins - secondWins; }
  bool operator==(const NetEntry&) const = default;
};

// Everything Quarnel.net holds: ten entries, most recent first, and the kept
// tag and seal lines. A default-constructed NetLog is an empty history.
struct NetLog {
  std::array<NetEntry, 10> entries{};
  std::string tagLine = FreshNetTagLine();
  std::string sealLine = std::string(kFreshSealStart);

  bool operator==(const NetLog&) const = default;
};

// A finished network tournament game. Result 1: the local player lost; 2: the
// local player won; anything else: a draw.
struct NetGame {
  std::string date;
  std::string ownName;
  std::string opponentName;
  int result = 0;
};

// Reads the network history; refused with the reason like ReadClubLog.
Expected<NetLog> ReadNetLog(const std::string& path);

// Counts a game in memory: the pair's entry (names compared padded to ten
// characters, in either order) moves to place 1, turned round so that the
// local player is first; a new pair pushes every entry down and the tenth
// out. Then the date and names are set and the result counted.
void RecordNetGame(NetLog& log, const NetGame& game);

// RecordNetGame, then the file written sealed. On failure the history in
// memory has the game counted but nothing on disk changes.
std::optional<FileError> WriteNetLog(NetLog& log, const std::string& path, const NetGame& game);

// Writes the history as it stands, sealed.
std::optional<FileError> SaveNetLog(const NetLog& log, const std::string& path);

}  // namespace quarnel::files
