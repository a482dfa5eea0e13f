// SPDX-License-Identifier: GPL-3.0-or-later
// What the World Top Ten windows share: the three score lists and their
// numbers on the records service, the player's passport as the settings
// keep it, the rows of a list as they are drawn (built from the service's
// entries only after checking them: other people typed them), the club
// account the windows are told about, and the country names and flags.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QComboBox;

#include "club_wire/wire.h"
#include "files/settings.h"

namespace quarnel::dialogs {

// This game's number on the club service.
inline constexpr int kGameCode = 23;

// The three lists: the desktop players' cycle scores, the Android game's
// (read only here) and the club members' rated cycles.
enum class TopTenList { Windows = 1, Android = 2, Club = 3 };
int ListNumber(TopTenList list);

// The player's identity in the World Top Ten, kept in the settings.
struct Passport {
  std::string nick = "Incognito";
  std::string countryCode = "1-001";
  std::string city = "Moscow";
  std::string sex = "M";
  bool operator==(const Passport&) const = default;
};
Passport PassportOf(const files::Settings& settings);
// Nick cut to 12 characters and city to 10; a country code that breaks the
// rule and a sex other than "W" keep the settings' own values or "M".
void StorePassport(files::Settings& settings, const Passport& passport);
// Nick and city both pass the passport check (Cyrillic letters allowed).
bool PassportSendable(const Passport& passport);
// The entry WriteRecord sends for a cycle score under the passport.
club::TNuvRecord PassportEntry(const Passport& passport, int score);

// The logged-in club account, as far as these windows need it. Nothing
// while logged out.
struct ClubAccountView {
  std::string nick;
  std::string city;
  std::string countryCode{};  // "D-NNN", or empty when not known
  std::string sex{};          // "M" or "W", or empty when not known
};
// A passport still at its defaults takes the logged-in account's identity
// (cut and checked as StorePassport does); one the player made is left
// alone. True when the passport changed.
bool PrefillPassport(files::Settings& settings, const ClubAccountView& account);
using ClubAccountSource = std::function<std::optional<ClubAccountView>()>;

// One row of a drawn list.
struct TopTenRow {
  int slot = 0;  // the entry's position in the list (0-9): the row it is drawn in
  int place = 0;
  int score = 0;
  QString nick;
  QString where;  // the city, or "city, country" in the club members list
  bool female = false;
  std::string countryCode;  // a valid code (the Windows list) or empty
  bool operator==(const TopTenRow&) const = default;
};
// The row of a service entry, or nothing when the entry is empty ("#" nick).
// Every other entry is drawn: other people typed it, so its texts are shown
// only as plain text, cut to what the row holds and with control characters
// blanked; a country is shown only when it is a valid code (desktop list)
// or of allowed characters (club members list); a place outside 1-9999
// shows the entry's position instead.
std::optional<TopTenRow> RowOf(const club::TNuvRecord& entry, TopTenList list, int slot = 0);

// The country lists: the English name of an entry of a continent (1-6)
// ("Unknown" in the player's language for entry 0) and its 14 x 12 flag,
// plain grey for "Unknown" and for a flag the program does not have.
// The number of entries of a continent's list (index 0 "Unknown" included);
// 0 for a continent outside 1-6.
int CountryCount(int continent);
QString CountryName(int continent, int index);
QImage CountryFlag(int continent, int index);
// The flag of a country code; the grey flag for a code that breaks the rule.
QImage FlagOfCode(const std::string& code);
QString CountryNameOfCode(const std::string& code);
// The choices of the windows that ask for a country: the six continents by
// name, and the entries of one continent, each its flag and name with its
// code ("D-NNN") as the item's data; the first entry is chosen.
void FillContinentChoice(QComboBox& box);
void FillCountryChoice(QComboBox& box, int continent);

// The faces of the lists and the lamps of the passport (by field check).
QImage FaceIcon(bool female);
QImage FieldLamp(club::FieldCheck check);

}  // namespace quarnel::dialogs
