#include "dialogs/welcome_checks.h"

#include "files/cipher.h"
#include "files/text.h"

namespace quarnel::dialogs {

std::string ClubPassword(std::string_view typed) {
  return files::PadRight(files::FirstChars(typed, kClubPasswordLength), kClubPasswordLength);
}

std::string InitialName(const files::ClubTable& table, int gameMode, const std::string& lastPlayerName) {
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
    if (input.password != input.repeat) return {false, kPasswordsDifferEntry, WelcomeField::Password};
    return {true, 0, WelcomeField::None};
  }
  // 3. A member gives the slot's password.
  const bool member = input.gameMode >= 1 && input.gameMode <= files::ClubTable::kMembers;
  if (!member || table[input.gameMode].IsEmpty()) return {false, kIncorrectPasswordEntry, WelcomeField::Password};
  const files::TextCipher cipher(files::CipherKey::ClubPasswords);
  if (cipher.EncodeText(ClubPassword(input.password)) !=
      cipher.EncodeText(ClubPassword(table[input.gameMode].password))) {
    return {false, kIncorrectPasswordEntry, WelcomeField::Password};
  }
  return {true, 0, WelcomeField::None};
}

bool StorableInClubFile(std::string_view utf8) { return files::Cp1251ToUtf8(files::Utf8ToCp1251(utf8)) == utf8; }

}  // namespace quarnel::dialogs
