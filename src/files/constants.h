// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed marks of this game and the names of the data files beside the
// program. GameCode and DataVersion identify the game to a peer, to the club
// service and in the tag lines of the history logs.
#pragma once

#include <string>
#include <string_view>

namespace quarnel::files {

inline constexpr int GameCode = 23;
inline constexpr int DataVersion = 15;

inline constexpr const char* kSettingsFileName = "Quarnel.cfg";
inline constexpr const char* kClubLogFileName = "Quarnel.clb";
inline constexpr const char* kNetLogFileName = "Quarnel.net";

// The first five characters of a history log's tag line: the characters whose
// codes are GameCode + 100 and DataVersion + 100, then the log's own tag
// ("clb" or "net"). "{sclb" and "{snet" for this game.
inline std::string LogTagPrefix(std::string_view tag) {
  return std::string{static_cast<char>(GameCode + 100), static_cast<char>(DataVersion + 100)} + std::string(tag);
}

// The tag and seal lines of a fresh log. The tag's free text and the first
// ten characters of the seal are carried over by every write; characters 8-10
// of the club log's seal are the statistics marker, here not set.
inline std::string FreshClubTagLine() { return LogTagPrefix("clb") + " Quarnel local club"; }
inline std::string FreshNetTagLine() { return LogTagPrefix("net") + " Quarnel network games"; }
inline constexpr std::string_view kFreshSealStart = "Quarnel---";

}  // namespace quarnel::files
