// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/welcome_checks.h"

#include <QList>
#include <algorithm>

#include "files/cipher.h"
#include "files/text.h"

namespace quarnel::dialogs {

// Decides, apart from any window, whether the texts typed for a tournament or network game are
// acceptable, and brings some of them to the form that is kept or shown. CheckTournamentEntry
// takes its checks in a fixed order and returns the first refusal together with the field to
// focus; a member's typed and stored passwords both go through ClubPassword before they are
// compared. IsGameCode rests on GameCodeDigits and ServerPort on IsPortText, so each rule stands
// in one place. No function keeps state between calls.
std::string ClubPassword(std::string_view typed) {
  return files::PadRight(files::FirstChars(typed, kClubPasswordLength), kClubPasswordLength);
}

std::string InitialName(const files::ClubTable& table, int gameMode, const std::string& lastPlayerName) {
  // The range test must come before the table is indexed; a mode outside 1 to kClubGameSlot falls
  // through to the last typed name.
  if (gameMode >= 1 && gameMode <= files::ClubTable::kClubGameSlot && !table[gameMode].IsEmpty()) {
    return files::TrimRight(table[gameMode].name);
  }
  return lastPlayerName;
}

WelcomeVerdict CheckTournamentEntry(const files::ClubTable& table, const WelcomeInput& input) {
  // 1. A name.
  if (files::TrimRight(input.name).empty()) return {false, kIncorrectNameEntry, WelcomeField::Name};
  // 2. A new player types the password twice alike.
  if (input.gameMode == files::ClubTable::kWorkingSlot) {
    // Compared as typed, not through ClubPassword: "abcdef" and "abcdeg" are refused here although
    // both would be kept as "abcde".
    if (input.password != input.repeat) return {false, kPasswordsDifferEntry, WelcomeField::Password};
    return {true, 0, WelcomeField::None};
  }
  // 3. A member gives the slot's password.
  const bool member = input.gameMode >= 1 && input.gameMode <= files::ClubTable::kMembers;
  if (!member || table[input.gameMode].IsEmpty()) return {false, kIncorrectPasswordEntry, WelcomeField::Password};
  const files::TextCipher cipher(files::CipherKey::ClubPasswords);
  // Padding both sides makes a stored "ab" equal to a typed "ab   ".
  if (cipher.EncodeText(ClubPassword(input.password)) !=
      cipher.EncodeText(ClubPassword(table[input.gameMode].password))) {
    return {false, kIncorrectPasswordEntry, WelcomeField::Password};
  }
  return {true, 0, WelcomeField::None};
}

bool IsAddressText(std::string_view text) {
  // Looks at characters only, so the empty text and a half-typed "192." pass; IsServerAddress and
  // IsGameCode judge the finished shape.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ' ' || c == '-'; });
}

bool IsPortText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsServerAddress(std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
  // Exactly three dots guarantee that the loop below sees four groups and that the last one runs
  // to the end of the text.
  if (!plain || std::count(text.begin(), text.end(), '.') != 3) return false;
  std::size_t start = 0;
  for (int group = 0; group < 4; ++group) {
    const std::size_t dot = text.find('.', start);
    const std::size_t end = dot == std::string_view::npos ? text.size() : dot;
    // Refuses empty groups too: in "1.2.3." the last group starts at the end of the text and has
    // length 0.
    if (end - start < 1 || end - start > 3) return false;
    start = end + 1;
  }
  return true;
}

std::optional<quint16> ServerPort(std::string_view text) {
  // The length limit also keeps the sum below from overflowing: nine digits reach at most
  // 999999999, which fits a 32-bit long.
  if (text.empty() || text.size() > static_cast<std::size_t>(kPortFieldLength) || !IsPortText(text))
    return std::nullopt;
  long value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value < 1 || value > 65535) return std::nullopt;
  return static_cast<quint16>(value);
}

std::string OpponentNameFromPeer(const QString& received) {
  QString shown;
  int count = 0;
  // Counting whole code points rather than UTF-16 units keeps a surrogate pair together and counts
  // it as one character.
  for (const char32_t code : received.toUcs4()) {
    if (count == kClubNameLength) break;
    // Qt counts line and paragraph separators as printable, so they are excluded by name; they
    // could break the shown line.
    const bool printable = QChar::isPrint(code) && QChar::category(code) != QChar::Separator_Line &&
                           QChar::category(code) != QChar::Separator_Paragraph;
    if (printable) {
      shown += QString::fromUcs4(&code, 1);
    } else {
      shown += QLatin1Char('?');
    }
    ++count;
  }
  return shown.toStdString();
}

// The round trip gives back the same text only if each character has a place in Windows-1251.
bool StorableInClubFile(std::string_view utf8) { return files::Cp1251ToUtf8(files::Utf8ToCp1251(utf8)) == utf8; }

std::string GameCodeDigits(std::string_view text) {
  constexpr std::size_t kDigits = 16, kGroup = 4;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string digits;
  if (text.size() == kDigits) {
    if (!std::all_of(text.begin(), text.end(), digit)) return {};
    return std::string(text);
  }
  // Four groups of four with one separator between each two, the same one.
  if (text.size() != kDigits + 3) return {};
  const char separator = text[kGroup];
  if (separator != ' ' && separator != '-') return {};
  for (std::size_t i = 0; i < text.size(); ++i) {
    // True at positions 4, 9 and 14, the three separators of a 19-character code. "4821-0937 5561
    // 2208" fails at position 9, where the blank differs from the first separator.
    if ((i + 1) % (kGroup + 1) == 0) {
      if (text[i] != separator) return {};
    } else if (!digit(text[i])) {
      return {};
    } else {
      digits += text[i];
    }
  }
  return digits;
}

bool IsGameCode(std::string_view text) { return !GameCodeDigits(text).empty(); }

std::string GroupedGameCode(std::string_view digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += ' ';
    out += digits[i];
  }
  return out;
}

}  // namespace quarnel::dialogs
