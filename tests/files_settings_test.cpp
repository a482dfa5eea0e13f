// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "countries/countries.h"
#include "files/cipher.h"
#include "files/deployment.h"
#include "files/settings.h"
#include "files/text.h"
#include "temp_dir.h"

namespace {

using namespace quarnel::files;
using quarnel::testing::TempDir;

// Checks how the settings file is written and read: fixed lines in Windows-1251, headings
// alternating with values at first, where a value's place in its line decides its meaning. Most
// tests start from SampleLines, change or append lines, and pass them through ReadLines, which
// writes a real file and parses it. They then look at the settings, at the list of unreadable
// lines and at directoryDue. The rule behind most cases is that a bad value falls back to its
// default without disturbing its neighbours. The line order is part of the format, so new lines
// are appended after the old ones.
const std::string kOn = "\u0438";   // и
// In Windows-1251 the two letters are the single bytes E8 and EB, the ones the test of the written
// defaults looks for.
const std::string kOff = "\u043B";  // л

// A complete, sound settings file as UTF-8 lines, values other than the
// defaults where the layout allows.
std::vector<std::string> SampleLines() {
  return {"<First Course, Level of complexity, Diagonal, Theme, X1, X2>",
          "211" + kOn + "0RL",
          "<Sound, Voice, Time, Rain>",
          kOn + kOn + kOn + kOn + kOff,
          "<Board, Checkers, Language>",
          "0920",
          "<IP-address>",
          "192.168.0.5",
          "<Port>",
          "2011",
          "<Player>",
          "Alice",
          "<World Top Ten>",
          StoredAddress("http://club.example/records"),
          "Nick",
          "2-017",
          "Paris",
          "W",
          StoredAddress("http://club.example/stats")};
}

SettingsReadResult ReadLines(const TempDir& dir, const std::vector<std::string>& lines) {
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
  // void. WriteTextLines turns the UTF-8 lines into Windows-1251 with CR LF.
  EXPECT_FALSE(WriteTextLines(dir.File("Quarnel.cfg"), lines));
  return ReadSettings(dir.File("Quarnel.cfg"));
}

TEST(Settings, NoFileGivesTheDefaults) {
  TempDir dir;
  const SettingsReadResult read = ReadSettings(dir.File("Quarnel.cfg"));
  EXPECT_FALSE(read.fileFound);
  EXPECT_FALSE(read.directoryDue);
  const Settings& s = read.settings;
  EXPECT_EQ(s.firstCourse, 2);
  EXPECT_EQ(s.level, 7);
  EXPECT_TRUE(s.diagonal);
  EXPECT_EQ(s.colourTheme, 0);
  EXPECT_TRUE(s.startReported);
  EXPECT_TRUE(s.likeReported);
  EXPECT_TRUE(s.sound);
  EXPECT_TRUE(s.voice);
  EXPECT_TRUE(s.showTime);
  EXPECT_TRUE(s.reservedSwitch);
  EXPECT_FALSE(s.rain);
  EXPECT_EQ(s.boardTheme, 0);
  EXPECT_EQ(s.pieceSet, 1);
  EXPECT_EQ(s.language, 0);
  EXPECT_EQ(s.nickname, "Incognito");
  EXPECT_EQ(s.countryCode, "1-001");
  EXPECT_EQ(s.city, "Moscow");
  EXPECT_EQ(s.sex, "M");
  // Addresses are kept enciphered in the settings, so they are compared after PlainAddress.
  EXPECT_EQ(PlainAddress(s.RecordsService), std::string(deployment::kRecordsServiceAddress));
  EXPECT_EQ(PlainAddress(s.StatsService), std::string(deployment::kStatsServiceAddress));
}

TEST(Settings, DefaultsAreWrittenAsNineteenWindows1251Lines) {
  TempDir dir;
  ASSERT_FALSE(WriteSettings(dir.File("Quarnel.cfg"), Settings{}));
  const std::string bytes = dir.Read("Quarnel.cfg");
  // The literals are split after each hex escape; otherwise the "0" of "0RL" would be taken as a
  // further digit of \xE8. "207" is first course 2 followed by level 7 padded to two digits.
  const std::string expectedStart =
      "<First Course, Level of complexity, Diagonal, Theme, X1, X2>\r\n"
      "207\xE8"
      "0RL\r\n"
      "<Sound, Voice, Time, Rain>\r\n"
      "\xE8\xE8\xE8\xE8\xEB\r\n"
      "<Board, Checkers, Language>\r\n"
      "0010\r\n"
      "<IP-address>\r\n"
      "\r\n"
      "<Port>\r\n"
      "\r\n"
      "<Player>\r\n"
      "\r\n"
      "<World Top Ten>\r\n";
  // Only the part before the records address is compared byte for byte; the enciphered address
  // comes next, and the lines after it are searched for separately.
  EXPECT_EQ(bytes.substr(0, expectedStart.size()), expectedStart);
  const std::string rest = "\r\nIncognito\r\n1-001\r\nMoscow\r\nM\r\n";
  EXPECT_NE(bytes.find(rest), std::string::npos);
  // Nineteen lines up to the statistics address, then a heading and a value for the master level
  // and the same for the club: 19 + 2 + 2 = 23.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 23);
  // The club in use after it: empty for the club on this computer.
  EXPECT_TRUE(bytes.ends_with("\r\n<Club>\r\n\r\n"));
  // The master level's line comes after everything an older copy reads.
  EXPECT_NE(bytes.find("\r\n<Master level, Time per move>\r\n\xEB"
                       "02\r\n"),
            std::string::npos);
}

// A file of an older copy has no master level line: the defaults stand and
// nothing counts as unreadable.
TEST(Settings, MasterLevelLineIsOptionalRoundTripsAndRefusesOtherTimes) {
  TempDir dir;
  const SettingsReadResult old = ReadLines(dir, SampleLines());
  EXPECT_TRUE(old.unreadable.empty());
  EXPECT_FALSE(old.settings.masterLevel);
  EXPECT_EQ(old.settings.moveSeconds, 2);

  Settings chosen = old.settings;
  chosen.masterLevel = true;
  chosen.moveSeconds = 10;
  ASSERT_FALSE(WriteSettings(dir.File("Quarnel.cfg"), chosen));
  const SettingsReadResult back = ReadSettings(dir.File("Quarnel.cfg"));
  EXPECT_TRUE(back.unreadable.empty());
  EXPECT_TRUE(back.settings.masterLevel);
  EXPECT_EQ(back.settings.moveSeconds, 10);
  EXPECT_EQ(back.settings.level, 11) << "older copies read the strongest classic level";

  // One value line for the master level and what it must give; noted says whether the reader has
  // to list something in unreadable.
  struct Case {
    const char* line;
    bool master;
    int seconds;
    bool noted;
  };
  // The letter and the time are judged apart: with 07 or "xx" the letter still turns the master
  // level on, while the time falls back to 2 and is noted. An empty line leaves both defaults and
  // is noted too, unlike a line that is absent altogether.
  const Case cases[] = {{"\u043830", true, 30, false},
                        {"\u043B01", false, 1, false},
                        {"\u043807", true, 2, true},
                        {"\u0438xx", true, 2, true},
                        {"", false, 2, true}};
  for (const auto& c : cases) {
    auto lines = SampleLines();
    lines.push_back("<Master level, Time per move>");
    lines.push_back(c.line);
    const SettingsReadResult read = ReadLines(dir, lines);
    EXPECT_EQ(read.settings.masterLevel, c.master) << c.line;
    EXPECT_EQ(read.settings.moveSeconds, c.seconds) << c.line;
    EXPECT_EQ(!read.unreadable.empty(), c.noted) << c.line;
  }
}

// The club in use comes after every line an older copy reads; only an
// http or https base of a host and port is kept, anything else is noted
// and reads as the club on this computer.
TEST(Settings, TheClubInUseIsABaseAddressOrTheClubOnThisComputer) {
  TempDir dir;
  // An empty line is a valid choice and is not noted. A path, a user name with password, another
  // scheme or text that does not decipher gives an empty base and a note.
  const struct {
    std::string line;
    std::string base;
    bool noted;
  } cases[] = {
      {StoredAddress("https://club.example.org"), "https://club.example.org", false},
      {StoredAddress("http://[::1]:8080"), "http://[::1]:8080", false},
      {"", "", false},
      {StoredAddress("https://club.example.org/account"), "", true},
      {StoredAddress("https://ann:pw@club.example.org"), "", true},
      {StoredAddress("ftp://club.example.org"), "", true},
      {"not enciphered at all", "", true},
  };
  for (const auto& c : cases) {
    auto lines = SampleLines();
    lines.push_back("<Master level, Time per move>");
    // A valid master level line has to come first: it keeps the club at its place in the order,
    // and it makes sure that any note comes from the club line.
    lines.push_back(kOff + "02");
    lines.push_back("<Club>");
    lines.push_back(c.line);
    const SettingsReadResult read = ReadLines(dir, lines);
    EXPECT_EQ(read.settings.clubBase, c.base) << c.line;
    EXPECT_EQ(!read.unreadable.empty(), c.noted) << c.line;
  }
}

TEST(Settings, CompleteFileIsReadWholeAndAsksForTheDirectory) {
  TempDir dir;
  const SettingsReadResult read = ReadLines(dir, SampleLines());
  EXPECT_TRUE(read.fileFound);
  // directoryDue is set here because the country line is complete; the tests with a cut country
  // line or a short file expect it to stay false.
  EXPECT_TRUE(read.directoryDue);
  // The streamed message is evaluated only when the check fails, and then the list has a front
  // element.
  EXPECT_TRUE(read.unreadable.empty()) << read.unreadable.front();
  const Settings& s = read.settings;
  EXPECT_EQ(s.level, 11);
  EXPECT_EQ(s.boardTheme, 9);
  EXPECT_EQ(s.pieceSet, 2);
  EXPECT_EQ(s.peerAddress, "192.168.0.5");
  EXPECT_EQ(s.peerPort, "2011");
  EXPECT_EQ(s.LastPlayerName, "Alice");
  EXPECT_EQ(PlainAddress(s.RecordsService), "http://club.example/records");
  EXPECT_EQ(s.nickname, "Nick");
  EXPECT_EQ(s.countryCode, "2-017");
  EXPECT_EQ(s.city, "Paris");
  EXPECT_EQ(s.sex, "W");
}

TEST(Settings, TheLastLineIsWrittenButNeverReadBack) {
  TempDir dir;
  const SettingsReadResult read = ReadLines(dir, SampleLines());
  EXPECT_EQ(PlainAddress(read.settings.StatsService), std::string(deployment::kStatsServiceAddress));
}

TEST(Settings, ReadThenWrittenGivesTheSameFile) {
  TempDir dir;
  std::vector<std::string> lines = SampleLines();
  // Differs from the defaults in first course 1, level 09 and theme 1; "#" clears startReported
  // while "L" keeps likeReported.
  lines[1] = "109" + kOn + "1#L";
  lines[18] = StoredAddress(deployment::kStatsServiceAddress);
  lines.push_back("<Master level, Time per move>");
  lines.push_back(kOn + "05");
  lines.push_back("<Club>");
  lines.push_back(StoredAddress("https://club.example.org:8443"));
  const SettingsReadResult read = ReadLines(dir, lines);
  EXPECT_EQ(read.settings.clubBase, "https://club.example.org:8443");
  const std::string original = dir.Read("Quarnel.cfg");
  ASSERT_FALSE(WriteSettings(dir.File("again.cfg"), read.settings));
  // Compares raw bytes, so padding, line ends, line order and the enciphered text must all come
  // out the same.
  EXPECT_EQ(dir.Read("again.cfg"), original);
}

TEST(Settings, EveryValueRoundTrips) {
  TempDir dir;
  // Fields not set below keep their defaults. StatsService must be one of them, since a changed
  // value would not survive the reading; the master level and the club have round trips of their
  // own.
  Settings s;
  s.firstCourse = 1;
  s.level = 10;
  s.diagonal = false;
  s.colourTheme = 1;
  s.startReported = false;
  s.likeReported = false;
  s.sound = false;
  s.voice = false;
  s.showTime = false;
  s.reservedSwitch = false;
  s.rain = true;
  // 24 is the highest board accepted and 3 the highest piece set; the line-by-line cases show 25
  // and 9 being refused.
  s.boardTheme = 24;
  s.pieceSet = 3;
  s.language = 2;
  s.peerAddress = "10.0.0.7";
  s.peerPort = "5555";
  s.LastPlayerName = "\u0418\u0432\u0430\u043D";  // Иван
  s.RecordsService = StoredAddress("http://elsewhere/r");
  // Exactly twelve characters, the longest nickname that is read without being cut.
  s.nickname = "Twelve_chars";
  s.countryCode = "6-054";
  s.city = "Paris";
  s.sex = "W";
  ASSERT_FALSE(WriteSettings(dir.File("Quarnel.cfg"), s));
  const SettingsReadResult read = ReadSettings(dir.File("Quarnel.cfg"));
  EXPECT_TRUE(read.unreadable.empty());
  // Compares the whole struct. A field added to Settings is covered here only if it is also given
  // a value other than its default above.
  EXPECT_EQ(read.settings, s);
}

// One line of the sample file replaced, and what must then be read.
struct LineCase {
  const char* name;
  int line;
  std::string text;
  // A plain function pointer, so the lambdas in the table cannot capture anything; they see only
  // the settings that were read.
  void (*check)(const Settings&);
};

// GoogleTest finds this by its name and argument type and uses it to print the parameter; without
// it a failure would show the struct's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class SettingsLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(SettingsLines, AreParsedByTheirRules) {
  TempDir dir;
  std::vector<std::string> lines = SampleLines();
  // Exactly one line is replaced and the others stay sound, so the result depends on that line
  // alone.
  lines[static_cast<std::size_t>(GetParam().line - 1)] = GetParam().text;
  GetParam().check(ReadLines(dir, lines).settings);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsLines,
    ::testing::Values(
        LineCase{"GameOptions", 2, "109" + kOn + "1#L",
                 [](const Settings& s) {
                   EXPECT_EQ(s.firstCourse, 1);
                   EXPECT_EQ(s.level, 9);
                   EXPECT_TRUE(s.diagonal);
                   EXPECT_EQ(s.colourTheme, 1);
                   EXPECT_FALSE(s.startReported);
                   EXPECT_TRUE(s.likeReported);
                 }},
        LineCase{"LevelZeroMeansSeven", 2, "200" + kOn + "0RL", [](const Settings& s) { EXPECT_EQ(s.level, 7); }},
        LineCase{"LevelNotDigitsKeepsDefaultReadsTheRest", 2, "1x9" + kOff + "1#L",
                 [](const Settings& s) {
                   // "x9" is no number, so the level stays 7, but it still takes up its two
                   // places. The characters after it keep their meaning: diagonal off, theme 1,
                   // startReported off.
                   EXPECT_EQ(s.firstCourse, 1);
                   EXPECT_EQ(s.level, 7);
                   EXPECT_FALSE(s.diagonal);
                   EXPECT_EQ(s.colourTheme, 1);
                   EXPECT_FALSE(s.startReported);
                 }},
        LineCase{"AnyFirstCourseButOneIsTwo", 2, "x11" + kOn + "0RL",
                 [](const Settings& s) { EXPECT_EQ(s.firstCourse, 2); }},
        LineCase{"ShortGameOptionsKeepTheirDefaults", 2, "1",
                 [](const Settings& s) {
                   // The line ends after its first character. That one is used, and each missing
                   // place keeps its default instead of counting as off.
                   EXPECT_EQ(s.firstCourse, 1);
                   EXPECT_EQ(s.level, 7);
                   EXPECT_TRUE(s.diagonal);
                   EXPECT_EQ(s.colourTheme, 0);
                   EXPECT_TRUE(s.startReported);
                   EXPECT_TRUE(s.likeReported);
                 }},
        LineCase{"ThemeOutOfRangeKeepsDefault", 2, "207" + kOn + "5RL",
                 [](const Settings& s) { EXPECT_EQ(s.colourTheme, 0); }},
        LineCase{"AnyOtherLetterIsOff", 2, "207x0RL", [](const Settings& s) { EXPECT_FALSE(s.diagonal); }},
        LineCase{"Switches", 4, kOff + kOff + kOn + kOn + kOn,
                 [](const Settings& s) {
                   // The places are sound, voice, time, the reserved switch and rain, in that
                   // order.
                   EXPECT_FALSE(s.sound);
                   EXPECT_FALSE(s.voice);
                   EXPECT_TRUE(s.showTime);
                   EXPECT_TRUE(s.reservedSwitch);
                   EXPECT_TRUE(s.rain);
                 }},
        LineCase{"LatinLettersAreOff", 4, "uuuuu",
                 [](const Settings& s) {
                   // A character that is present but is not the "on" letter means off; only a
                   // missing one keeps the default.
                   EXPECT_FALSE(s.sound);
                   EXPECT_FALSE(s.rain);
                 }},
        LineCase{"ShortSwitchLineKeepsDefaults", 4, kOff,
                 [](const Settings& s) {
                   EXPECT_FALSE(s.sound);
                   EXPECT_TRUE(s.voice);
                   EXPECT_TRUE(s.showTime);
                   EXPECT_FALSE(s.rain);
                 }},
        LineCase{"Look", 6, "1231",
                 [](const Settings& s) {
                   // The first two digits form the board, 12, then come piece set 3 and language
                   // 1.
                   EXPECT_EQ(s.boardTheme, 12);
                   EXPECT_EQ(s.pieceSet, 3);
                   EXPECT_EQ(s.language, 1);
                 }},
        LineCase{"BoardOutOfRange", 6, "2530",
                 [](const Settings& s) {
                   // Board 25 is one too many and becomes 0, while the 3 behind it is still read.
                   EXPECT_EQ(s.boardTheme, 0);
                   EXPECT_EQ(s.pieceSet, 3);
                   EXPECT_EQ(s.language, 0);
                 }},
        LineCase{"LookNotDigits", 6, "0x3z",
                 [](const Settings& s) {
                   EXPECT_EQ(s.boardTheme, 0);
                   EXPECT_EQ(s.pieceSet, 3);
                   EXPECT_EQ(s.language, 0);
                 }},
        LineCase{"LanguageOutOfRangeIsEnglish", 6, "0117", [](const Settings& s) { EXPECT_EQ(s.language, 0); }},
        LineCase{"PieceSetOutOfRange", 6, "0191", [](const Settings& s) { EXPECT_EQ(s.pieceSet, 1); }},
        LineCase{"PlayerNameTenCharacters", 12, "Bartholomew Jr",
                 [](const Settings& s) { EXPECT_EQ(s.LastPlayerName, "Bartholome"); }},
        LineCase{"CyrillicNameCountsCharacters", 12,
                 "\u0410\u043B\u0435\u043A\u0441\u0430\u043D\u0434\u0440\u0430\u0431\u0432",
                 [](const Settings& s) {
                   // Twelve letters come in and ten stay. The limit counts characters: these ten
                   // take twenty bytes in UTF-8, so a limit in bytes would keep only five.
                   EXPECT_EQ(s.LastPlayerName, "\u0410\u043B\u0435\u043A\u0441\u0430\u043D\u0434\u0440\u0430");
                 }},
        LineCase{"NicknameTwelveCharacters", 15, "ABCDEFGHIJKLMNOPQRST",
                 [](const Settings& s) { EXPECT_EQ(s.nickname, "ABCDEFGHIJKL"); }},
        LineCase{"CityTenCharacters", 17, "Villeneuve-sur-Lot",
                 [](const Settings& s) { EXPECT_EQ(s.city, "Villeneuve"); }},
        LineCase{"ContinentThreeNumber36IsRejected", 16, "3-036",
                 [](const Settings& s) {
                   // A refused country code gives the default country but does not stop the
                   // reading: the city on the next line is still taken.
                   EXPECT_EQ(s.countryCode, "1-001");
                   EXPECT_EQ(s.city, "Paris");
                 }},
        LineCase{"ContinentSixNumber54IsAccepted", 16, "6-054",
                 [](const Settings& s) { EXPECT_EQ(s.countryCode, "6-054"); }},
        LineCase{"ContinentOneNumber48IsAccepted", 16, "1-048",
                 [](const Settings& s) { EXPECT_EQ(s.countryCode, "1-048"); }},
        LineCase{"ContinentOneNumber49IsRejected", 16, "1-049",
                 [](const Settings& s) { EXPECT_EQ(s.countryCode, "1-001"); }},
        LineCase{"ContinentSevenIsRejected", 16, "7-001", [](const Settings& s) { EXPECT_EQ(s.countryCode, "1-001"); }},
        LineCase{"ContinentZeroIsRejected", 16, "0-000", [](const Settings& s) { EXPECT_EQ(s.countryCode, "1-001"); }},
        LineCase{"NoDashIsRejected", 16, "4+001", [](const Settings& s) { EXPECT_EQ(s.countryCode, "1-001"); }},
        LineCase{"NumberNotDigitsIsRejected", 16, "4-0a1",
                 [](const Settings& s) { EXPECT_EQ(s.countryCode, "1-001"); }},
        LineCase{"WomanStays", 18, "W", [](const Settings& s) { EXPECT_EQ(s.sex, "W"); }},
        LineCase{"OtherLetterBecomesMan", 18, "X", [](const Settings& s) { EXPECT_EQ(s.sex, "M"); }},
        LineCase{"LowerCaseBecomesMan", 18, "w", [](const Settings& s) { EXPECT_EQ(s.sex, "M"); }},
        LineCase{"EmptySexBecomesMan", 18, "", [](const Settings& s) { EXPECT_EQ(s.sex, "M"); }},
        LineCase{
            "UndecipherableAddressKeepsDefault", 14, "not a cipher text #",
            [](const Settings&
                   s) { EXPECT_EQ(PlainAddress(s.RecordsService), std::string(deployment::kRecordsServiceAddress)); }}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(Settings, IncompleteCountryLineStopsTheReading) {
  TempDir dir;
  std::vector<std::string> lines = SampleLines();
  // Four characters instead of five. Such a line ends the reading, so the nickname before it is
  // kept, while country, city and sex stay at their defaults.
  lines[15] = "2-17";
  const SettingsReadResult read = ReadLines(dir, lines);
  EXPECT_FALSE(read.directoryDue);
  EXPECT_EQ(read.settings.nickname, "Nick");
  EXPECT_EQ(read.settings.countryCode, "1-001");
  EXPECT_EQ(read.settings.city, "Moscow");
  EXPECT_EQ(read.settings.sex, "M");
}

TEST(Settings, RejectedButCompleteCountryCodeStillReadsOn) {
  TempDir dir;
  std::vector<std::string> lines = SampleLines();
  // Full length and in the right form, but naming no country. The reading goes on, in contrast to
  // the shortened line in the test above.
  lines[15] = "9-999";
  const SettingsReadResult read = ReadLines(dir, lines);
  EXPECT_TRUE(read.directoryDue);
  EXPECT_EQ(read.settings.countryCode, "1-001");
  EXPECT_EQ(read.settings.city, "Paris");
  EXPECT_EQ(read.settings.sex, "W");
  // Fatal on a mismatch, because the next line reads element 0.
  ASSERT_EQ(read.unreadable.size(), 1u);
  EXPECT_EQ(read.unreadable[0], "line 16: country code");
}

TEST(Settings, ShortFileReadsWhatItHasAndKeepsTheRest) {
  TempDir dir;
  std::vector<std::string> lines = SampleLines();
  lines.resize(6);
  const SettingsReadResult read = ReadLines(dir, lines);
  EXPECT_TRUE(read.fileFound);
  EXPECT_FALSE(read.directoryDue);
  EXPECT_EQ(read.settings.level, 11);
  EXPECT_EQ(read.settings.boardTheme, 9);
  EXPECT_EQ(read.settings.peerAddress, "");
  EXPECT_EQ(read.settings.nickname, "Incognito");
  EXPECT_EQ(read.settings.city, "Moscow");
}

TEST(Settings, EmptyFileGivesTheDefaults) {
  TempDir dir;
  dir.Write("Quarnel.cfg", "");
  const SettingsReadResult read = ReadSettings(dir.File("Quarnel.cfg"));
  // An empty file counts as found; apart from that flag the result is the same as with no file at
  // all.
  EXPECT_TRUE(read.fileFound);
  EXPECT_EQ(read.settings, Settings{});
}

TEST(Settings, BinaryJunkNeverCrashesAndGivesValuesInRange) {
  TempDir dir;
  // The seed is fixed and the standard defines this generator's output, so a failing round can be
  // repeated exactly.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    const int size = static_cast<int>(random() % 600);
    // About one byte in five is a line feed, which makes short lines and lets the junk reach many
    // places of the format. The other bytes take any value, NUL included.
    for (int k = 0; k < size; ++k) bytes += static_cast<char>(random() % 5 == 0 ? '\n' : random() % 256);
    dir.Write("Quarnel.cfg", bytes);
    const Settings s = ReadSettings(dir.File("Quarnel.cfg")).settings;
    EXPECT_TRUE(s.firstCourse == 1 || s.firstCourse == 2);
    // Two digits can give at most 99, and a level of 00 reads as 7, so 0 must not come out.
    EXPECT_GE(s.level, 1);
    EXPECT_LE(s.level, 99);
    EXPECT_TRUE(s.colourTheme == 0 || s.colourTheme == 1);
    EXPECT_TRUE(s.boardTheme >= 0 && s.boardTheme <= 24);
    EXPECT_TRUE(s.pieceSet >= 0 && s.pieceSet <= 3);
    EXPECT_TRUE(s.language >= 0 && s.language <= 3);
    EXPECT_TRUE(s.sex == "M" || s.sex == "W");
    EXPECT_TRUE(quarnel::countries::IsCountryCode(s.countryCode));
    // Counted in characters, because the names are UTF-8 here and a letter can take more than one
    // byte.
    EXPECT_LE(CharCount(s.LastPlayerName), 10u);
    EXPECT_LE(CharCount(s.nickname), 12u);
    EXPECT_LE(CharCount(s.city), 10u);
  }
}

TEST(Settings, ValuesOutOfRangeAreNeverWrittenWithTheWrongWidth) {
  TempDir dir;
  Settings s;
  // Written as it stands, 123 would take three places and push the characters after it out of
  // position. The field must keep its width of two, and it reads back as the default 7.
  s.level = 123;
  s.boardTheme = -4;
  s.pieceSet = 12;
  // A line break inside the name would add a line to the file and move all later values down by
  // one. Each of its two characters becomes a space, which gives ten characters, just within the
  // limit.
  s.LastPlayerName = "two\r\nlines";
  ASSERT_FALSE(WriteSettings(dir.File("Quarnel.cfg"), s));
  const SettingsReadResult read = ReadSettings(dir.File("Quarnel.cfg"));
  EXPECT_EQ(read.settings.level, 7);
  EXPECT_EQ(read.settings.boardTheme, 0);
  EXPECT_EQ(read.settings.pieceSet, 1);
  EXPECT_EQ(read.settings.LastPlayerName, "two  lines");
  EXPECT_EQ(read.settings.countryCode, "1-001");
  EXPECT_TRUE(read.directoryDue);
}

TEST(Settings, FailedWriteNamesTheFile) {
  const auto error = WriteSettings("/nonexistent/folder/Quarnel.cfg", Settings{});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->path, "/nonexistent/folder/Quarnel.cfg");
}

}  // namespace
