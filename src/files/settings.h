// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file Quarnel.cfg: the player's options and a few remembered
// values, 19 lines in a fixed order. Header lines in angle brackets separate
// the groups; only the position of each line matters to the reader.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/cipher.h"
#include "files/deployment.h"
#include "files/text.h"

namespace quarnel::files {

// Every value of the file, with its default. A default-constructed Settings
// is exactly what a program without a settings file runs with.
struct Settings {
  // Line 2: game options.
  int firstCourse = 2;        // who moves first against the computer: 2 the player, 1 the computer
  int level = 7;              // search depth limit; the options dialog offers 7, 9, 10 and 11
  bool diagonal = true;       // kept for the options dialog, unused by the game
  int colourTheme = 0;        // 0 or 1
  bool startReported = true;  // "R": this copy's first start was reported to the club statistics
  bool likeReported = true;   // "L": the player pressed "I like this game!"

  // Line 4: sound and display switches.
  bool sound = true;
  bool voice = true;
  bool showTime = true;        // the computer's thinking time and the progress bar
  bool reservedSwitch = true;  // read by nothing, written back as it was read
  bool rain = false;

  // Line 6: look and language.
  int boardTheme = 0;  // 0..24
  int pieceSet = 1;    // 0..3
  int language = 0;    // 0 English, 1 Russian, 2 German, 3 French

  // Lines 8, 10, 12: network play and the last name entered.
  std::string peerAddress;
  std::string peerPort;
  std::string LastPlayerName;  // at most 10 characters

  // Lines 14 to 19: the player's World Top Ten identity. Both service
  // addresses are kept enciphered (StoredAddress).
  std::string RecordsService = StoredAddress(deployment::kRecordsServiceAddress);
  std::string nickname = "Incognito";  // at most 12 characters
  std::string countryCode = "1-001";   // continent digit, "-", three digits
  std::string city = "Moscow";         // at most 10 characters
  std::string sex = "M";               // "M" or "W"
  std::string StatsService = StoredAddress(deployment::kStatsServiceAddress);

  // Lines 20 and 21, after everything older copies read, so that they still
  // read this file: the master level (the timed search) and its time per
  // move. While the master level is chosen, line 2 keeps the strongest
  // classic level, which an older copy then plays.
  bool masterLevel = false;
  int moveSeconds = 2;  // one of kMoveSecondsChoices

  // Lines 22 and 23, after those: the club in use, chosen in the options.
  // Empty for the club on this computer; otherwise the club's base address
  // ("https://club.example.org:8443"), kept enciphered in the file like the
  // other service addresses. The reader keeps only an http or https base
  // without a path; anything else reads as the club on this computer.
  std::string clubBase;

  bool operator==(const Settings&) const = default;
};

// The master level's times per move the options offer, in seconds.
inline constexpr int kMoveSecondsChoices[] = {1, 2, 5, 10, 30};
bool IsMoveSecondsChoice(int seconds);

// What ReadSettings found besides the values.
struct SettingsReadResult {
  Settings settings;
  bool fileFound = false;
  // The file went on past a complete country code: the club refreshes its
  // service addresses from its service directory now.
  bool directoryDue = false;
  // One note per value that could not be read and kept its default, such as
  // "line 6: board theme".
  std::vector<std::string> unreadable;
};

// Reads the file. A missing file gives the defaults; a short line, a line of
// the wrong kind or a missing line keeps the defaults of what it should have
// held, and everything readable is still read. Line 19 is never read back:
// the StatsService address comes from the service directory.
SettingsReadResult ReadSettings(const std::string& path);

// Writes all 23 lines, replacing the file. The old file survives a failed
// write; the error names the file.
std::optional<FileError> WriteSettings(const std::string& path, const Settings& settings);

}  // namespace quarnel::files
