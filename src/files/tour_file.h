// SPDX-License-Identifier: GPL-3.0-or-later
// The world tournament file: the player's tournament account as this
// machine keeps it, ten CR LF lines in Windows-1251. Lines 1-7 hold the game
// code, nick, country, city, e-mail, sex and account key, each enciphered
// with the tournament key; lines 8 and 9 are "###"; line 10 is the check
// number of lines 1-9. The key is the account's only secret, so the file is
// written readable by its owner alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/text.h"

namespace quarnel::files {

inline constexpr const char* kTourFileName = "Quarnel.wot";

struct TourFile {
  int gameCode = 0;
  std::string nick, country, city, email, sex, key;  // UTF-8
  bool operator==(const TourFile&) const = default;
};

// The check number of the text (its bytes as stored): from 0, the byte at
// position i, as a 32-bit value, rotated left by i modulo 32 and combined by
// exclusive or.
std::int32_t TourCheckNumber(std::string_view bytes);

// The ten lines as they are written (UTF-8 in memory; the enciphered lines
// are plain ASCII).
std::vector<std::string> TourFileLines(const TourFile& account);

// The account, or nothing when the file is missing or unreadable, its check
// number does not match, a line does not decipher, or its first line is not
// this game's code.
std::optional<TourFile> ReadTourFile(const std::string& path);

// Writes the file atomically, readable and writable by its owner only.
std::optional<FileError> WriteTourFile(const std::string& path, const TourFile& account);

}  // namespace quarnel::files
