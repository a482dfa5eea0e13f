// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/world_top_ten.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <array>

#include "board_view/asset_store.h"
#include "countries/countries.h"
#include "files/text.h"
#include "words/qt_words.h"
#include "words/words.h"

namespace quarnel::dialogs {

namespace {

// Carries the player's passport between the settings and the records service, and turns the
// service's entries into rows that can be drawn. PrefillPassport reads the passport with
// PassportOf, lays the club account over it and writes it back through StorePassport, so the same
// cuts and checks apply on that path. RowOf is where entries from other players are checked and
// shortened before display. Country codes are split into continent and index, which choose both
// name and flag. The flag strips are the one thing cached between calls.
constexpr int kFlagWidth = 14, kFlagHeight = 12;
constexpr int kUnknownCountryEntry = words::Entry::Unknown;  // "Unknown"
constexpr int kFirstContinentEntry = words::Entry::Europe;   // "Europe" .. "Africa"
constexpr std::size_t kLongestNick = 12, kLongestStoredCity = 10, kLongestCountry = 20;

// The built-in strip of a continent's flags (the flag of entry i at rows
// 12i..12i+11), read once.
const QImage& FlagStrip(int continent) {
  static std::array<QImage, countries::kContinents> strips;
  // The continent is not checked here and must lie in 1 to kContinents. CountryFlag sees to that
  // by asking CountryCount first.
  QImage& strip = strips[static_cast<std::size_t>(continent - 1)];
  // A picture that comes back null is not remembered as missing, so the next call asks for it
  // again.
  if (strip.isNull())
    strip = board_view::BuiltinPicture(QStringLiteral("Flags%1").arg(continent)).convertToFormat(QImage::Format_ARGB32);
  return strip;
}

QImage GreyFlag() {
  QImage flag(kFlagWidth, kFlagHeight, QImage::Format_ARGB32);
  flag.fill(QColor(160, 160, 160));
  return flag;
}

// Continent and index of a code that keeps the rule.
std::optional<std::pair<int, int>> Split(const std::string& code) {
  // The check must come first: the code below takes the first character as a digit, and std::stoi
  // throws on text that is no number. "1-001" gives continent 1, index 1.
  if (!club::IsCountryCode(code)) return std::nullopt;
  return std::make_pair(code[0] - '0', std::stoi(code.substr(2)));
}

// A country name as the club members list carries it: a compact form of
// allowed characters.
bool IsCountryText(const std::string& s) {
  const std::size_t n = files::CharCount(s);
  if (n < 1 || n > kLongestCountry) return false;
  for (const QChar c : QString::fromStdString(s)) {
    if (!club::IsAllowedChar(c.unicode()) && c != QLatin1Char('&')) return false;
  }
  return true;
}

constexpr int kLargestPlace = 9999;
constexpr std::size_t kShownNick = 16, kShownCity = 20;

// Another player's text as a row shows it: at most `longest` characters,
// control characters as blanks.
QString ShownText(const std::string& text, std::size_t longest) {
  QString shown = QString::fromStdString(files::FirstChars(text, longest));
  // Format characters include the invisible marks that reverse the writing direction, which could
  // reorder a whole row. Each is replaced one for one, so the text stays within `longest`.
  for (QChar& c : shown)
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = QLatin1Char(' ');
  return shown;
}

bool Passes(club::FieldKind kind, const std::string& text) {
  return club::CheckPassportField(kind, text) != club::FieldCheck::Invalid;
}

}  // namespace

int ListNumber(TopTenList list) {
  // With kGameCode at 23 the lists are numbered 23, 123 and 323.
  switch (list) {
    case TopTenList::Windows:
      return kGameCode;
    case TopTenList::Android:
      return kGameCode + 100;
    case TopTenList::Club:
      return kGameCode + 300;
  }
  return kGameCode;
}

Passport PassportOf(const files::Settings& settings) {
  return {settings.nickname, settings.countryCode, settings.city, settings.sex};
}

void StorePassport(files::Settings& settings, const Passport& passport) {
  settings.nickname = files::FirstChars(passport.nick, kLongestNick);
  if (club::IsCountryCode(passport.countryCode)) settings.countryCode = passport.countryCode;
  settings.city = files::FirstChars(passport.city, kLongestStoredCity);
  settings.sex = passport.sex == "W" ? "W" : "M";
}

bool PrefillPassport(files::Settings& settings, const ClubAccountView& account) {
  // The nick alone decides whether the passport is still untouched; a city or country changed
  // under the default nick does not stop the prefill.
  if (settings.nickname != Passport{}.nick || account.nick.empty()) return false;
  Passport passport = PassportOf(settings);
  passport.nick = account.nick;
  // Details the account does not know are empty and leave the settings' own values in place.
  if (!account.city.empty()) passport.city = account.city;
  if (!account.countryCode.empty()) passport.countryCode = account.countryCode;
  if (account.sex == "M" || account.sex == "W") passport.sex = account.sex;
  // Compared after storing, because StorePassport may cut or refuse values; an account whose
  // details match what is already there reports no change.
  const files::Settings before = settings;
  StorePassport(settings, passport);
  return !(settings == before);
}

bool PassportSendable(const Passport& passport) {
  return Passes(club::FieldKind::Nick, passport.nick) && Passes(club::FieldKind::City, passport.city);
}

club::TNuvRecord PassportEntry(const Passport& passport, int score) {
  // Nothing is checked or cut from here on; PassportSendable is the test for whether nick and city
  // may go out.
  club::TNuvRecord entry = club::PresetRecord(kGameCode);
  entry.Nick = passport.nick;
  entry.City = passport.city;
  entry.Country = passport.countryCode;
  entry.Score = score;
  // R07 carries the sex, and RowOf reads it back from there as `female`.
  entry.R07 = passport.sex == "W" ? "W" : "M";
  entry.R09 = "#";
  entry.R10 = "#";
  return entry;
}

std::optional<TopTenRow> RowOf(const club::TNuvRecord& entry, TopTenList list, int slot) {
  if (entry.Nick == "#") return std::nullopt;
  TopTenRow row;
  row.slot = slot;
  // Slots count from 0 and places from 1: an entry with place 0 in slot 3 is shown as place 4.
  row.place = entry.Place >= 1 && entry.Place <= kLargestPlace ? entry.Place : slot + 1;
  row.score = entry.Score;
  row.nick = ShownText(entry.Nick, kShownNick);
  row.female = entry.R07 == "W";
  row.where = ShownText(entry.City, kShownCity);
  // Country means a code in the desktop list but a written name in the club list, so each has its
  // own check. The Android list shows neither.
  if (list == TopTenList::Windows && club::IsCountryCode(entry.Country)) row.countryCode = entry.Country;
  if (list == TopTenList::Club && IsCountryText(entry.Country))
    row.where += QStringLiteral(", ") + QString::fromStdString(entry.Country);
  return row;
}

int CountryCount(int continent) { return static_cast<int>(countries::Continent(continent).size()); }

QString CountryName(int continent, int index) {
  // CountryCount is 0 for an unknown continent, so this one test guards both arguments.
  if (index < 0 || index >= CountryCount(continent)) return {};
  if (index == 0) return Word(kUnknownCountryEntry);
  return QString::fromUtf8(countries::Continent(continent)[static_cast<std::size_t>(index)].english);
}

QImage CountryFlag(int continent, int index) {
  if (index < 0 || index >= CountryCount(continent)) return GreyFlag();
  // A strip that is missing or too short leaves the grey flag.
  const QImage& strip = FlagStrip(continent);
  // The flag of entry i ends at row 12i + 11, so index 2 needs a strip at least 36 rows high.
  if (strip.width() < kFlagWidth || strip.height() < (index + 1) * kFlagHeight) return GreyFlag();
  return strip.copy(0, index * kFlagHeight, kFlagWidth, kFlagHeight);
}

QImage FlagOfCode(const std::string& code) {
  const auto parts = Split(code);
  // Split does not hold the index against the continent's list; CountryFlag does, and returns the
  // grey flag for one past its end.
  return parts ? CountryFlag(parts->first, parts->second) : GreyFlag();
}

QString CountryNameOfCode(const std::string& code) {
  const auto parts = Split(code);
  return parts ? CountryName(parts->first, parts->second) : QString();
}

void FillContinentChoice(QComboBox& box) {
  box.clear();
  // Item c stands for continent c + 1, as continents count from 1. The six names must follow one
  // another in the words table.
  for (int c = 0; c < countries::kContinents; ++c) box.addItem(Word(kFirstContinentEntry + c));
}

void FillCountryChoice(QComboBox& box, int continent) {
  box.clear();
  for (int i = 0; i < CountryCount(continent); ++i) {
    box.addItem(QIcon(QPixmap::fromImage(CountryFlag(continent, i))), CountryName(continent, i),
                QString::fromStdString(countries::CountryCode(continent, i)));
  }
  // For a continent without entries the box is empty and its current index stays -1.
  box.setCurrentIndex(0);
}

QImage FaceIcon(bool female) { return board_view::BuiltinPicture(female ? "FaceFemale" : "FaceMale"); }

QImage FieldLamp(club::FieldCheck check) {
  // Whatever is neither Valid nor ValidCyrillic gets the red lamp.
  const char* name = check == club::FieldCheck::Valid           ? "AccountGreen"
                     : check == club::FieldCheck::ValidCyrillic ? "AccountYellow"
                                                                : "AccountRed";
  // Keeping the proportions means that a picture that is not square comes out smaller than 20 in
  // one direction.
  return board_view::BuiltinPicture(name).scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace quarnel::dialogs
