// SPDX-License-Identifier: GPL-3.0-or-later
// The tournament side of the welcome dialog without its window: the name the
// dialog starts with, the checks of a member's password and of a new
// player's name and passwords, and the message that refuses an input. The
// window only copies texts in and shows the verdict.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "files/club.h"
#include "words/entries.h"

namespace quarnel::dialogs {

// Entries of the words table that refuse an input.
inline constexpr int kIncorrectNameEntry = words::Entry::IncorrectName;             // "Incorrect name!"
inline constexpr int kPasswordsDifferEntry = words::Entry::PasswordsDoNotCoincide;  // "Passwords do not coincide!"
inline constexpr int kIncorrectPasswordEntry = words::Entry::IncorrectPassword;     // "The incorrect password!"
inline constexpr int kIncorrectAddressEntry = words::Entry::IncorrectIpAddress;     // "The incorrect IP-address!"
inline constexpr int kIncorrectPortEntry = words::Entry::IncorrectPort;             // "Incorrect port!"

// The longest text the address field takes: a game code of sixteen digits
// in four groups ("4821 0937 5561 2208"); a server address
// ("255.255.255.255") is shorter. And the longest port text.
inline constexpr int kAddressFieldLength = 19;
inline constexpr int kPortFieldLength = 9;

// Longest name and password the club keeps; the name field takes twice the
// name's length, of which only the first ten characters are used.
inline constexpr int kClubNameLength = 10;
inline constexpr int kNameFieldLength = 20;
inline constexpr int kClubPasswordLength = 5;

// The field an input error sends the player back to.
enum class WelcomeField { None, Name, Password };

// What the player typed: the name and the two password fields.
struct WelcomeInput {
  int gameMode = 0;  // 1-5 a member of the club, 6 a new player
  std::string name;
  std::string password;
  std::string repeat;
};

// The decision on Ok: accepted, or the entry of the refusal and the field to
// focus.
struct WelcomeVerdict {
  bool accepted = false;
  int messageEntry = 0;
  WelcomeField focus = WelcomeField::None;
  friend bool operator==(const WelcomeVerdict&, const WelcomeVerdict&) = default;
};

// A typed password in the form the club keeps it: its first five characters,
// padded with blanks to five ("ab" -> "ab   ", nothing -> five blanks).
std::string ClubPassword(std::string_view typed);

// The name the dialog offers: the name of the record in slot `gameMode` with
// its trailing blanks removed when that slot is in use, otherwise the name
// last typed in the dialog.
std::string InitialName(const files::ClubTable& table, int gameMode, const std::string& lastPlayerName);

// The checks of Ok, in their order: a name (blanks only count as none); for a
// new player the two passwords typed alike; for a member the password of the
// slot. Passwords are compared in the form the club file stores them, so a
// password is accepted the same way before and after the club is reloaded. A
// member slot that holds no record accepts no password.
WelcomeVerdict CheckTournamentEntry(const files::ClubTable& table, const WelcomeInput& input);

// Whether the club file, which is Windows-1251, can keep this text exactly.
// Names and passwords with other characters would come back changed (as
// "?") after the next start, and a member could no longer sign in.
bool StorableInClubFile(std::string_view utf8);

// The checks of a network game's fields. A server address is four groups of
// one to three digits between three dots ("192.168.0.1"); the groups' values
// are left to the connection to refuse.
bool IsServerAddress(std::string_view text);
// A game code of the club's relay: sixteen digits, as they come or in four
// groups of four split by one blank or "-" each, as the player reads them.
bool IsGameCode(std::string_view text);
// The code's sixteen digits alone; empty when the text is no code.
std::string GameCodeDigits(std::string_view text);
// The code as the player reads it: four groups of four digits.
std::string GroupedGameCode(std::string_view digits);
// A port is digits only, from 1 to 65535; anything else is no port.
std::optional<quint16> ServerPort(std::string_view text);
// What the network fields keep while typing: digits, dots, blanks and "-" in
// the address field (an address or a code), digits in the port (the empty
// text included).
bool IsAddressText(std::string_view text);
bool IsPortText(std::string_view text);

// The other player's name as the handshake brought it, made safe to show and
// keep: at most ten characters, each control or other unprintable character
// shown as "?".
std::string OpponentNameFromPeer(const QString& received);

}  // namespace quarnel::dialogs
