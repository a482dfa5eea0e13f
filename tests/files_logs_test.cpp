// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "club_printers.h"
#include "files/cipher.h"
#include "files/history_logs.h"
#include "temp_dir.h"

namespace {

using namespace quarnel::files;
using quarnel::testing::TempDir;

// The raw lines of a file (CR LF ends) and back.
std::vector<std::string> SplitLines(const std::string& bytes) {
  // Only CR LF ends a line here; a single CR or LF stays inside it. "a\r\nb" gives two lines and
  // "a\r\n" gives one, without an empty line behind it.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    // Bytes after the last CR LF are kept as a final line, so a file that was cut short does not
    // lose its tail.
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}
std::string JoinLines(const std::vector<std::string>& lines) {
  // Puts CR LF after every line, the last included, so splitting a complete file and joining it
  // gives back the same bytes. No lines at all give an empty file.
  std::string bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

PlayerRecord Member(const std::string& name, int won, int lost, int drawn) {
  PlayerRecord r = NewPlayerRecord(name, "pw");
  // The totals follow from the three counts, so a member cannot contradict itself: 14 won, 3 lost
  // and 6 drawn give 23 rounds and a score of 11.
  r.totalRounds = won + lost + drawn;
  r.prizes = won;
  r.penalties = lost;
  r.draws = drawn;
  r.generalScore = won - lost;
  // Same rule as the reader's, which takes cycleRounds from the last digit of totalRounds. With
  // another value here a record read back would differ from the one written.
  r.cycleRounds = r.totalRounds % 10;
  // The two ratings move in opposite directions, 1310 and 1090 for a score of 11, so a mix-up of
  // the two fields shows in a comparison.
  r.rating = 1200 + 10 * (won - lost);
  r.computerRating = 1200 - 10 * (won - lost);
  return r;
}

// Three members (one with a Cyrillic name and password), two free slots and
// three places of the Top 10.
ClubLog SampleClub() {
  // The tampering cases address characters of these records by line and column. Changing a name or
  // a count here can make two swapped characters equal or move a digit that a case relies on.
  ClubLog club;
  club.table[1] = Member("Anna", 14, 3, 6);
  club.table[1].cyclePrizes = 2;
  club.table[1].cycleDraws = 1;
  club.table[1].cycleScore = 2;
  club.table[2] = Member("\u0411\u043E\u0440\u0438\u0441", 4, 4, 1);  // Борис
  club.table[2].password = "\u043A\u043E\u0442 4";                    // "кот 4"
  club.table[3] = Member("Claude", 2, 19, 0);
  club.table[3].cyclePenalties = 9;
  club.table[3].cycleScore = -9;
  club.champions[1] = ChampionEntry{"Anna", "      8"};
  club.champions[2] = ChampionEntry{"Claude", "      3"};
  club.champions[3] = ChampionEntry{"Anna", "     -2"};
  return club;
}

TEST(ClubLog, EmptyClubIsWrittenSealedWithFreeSlotsAndPlaces) {
  TempDir dir;
  ASSERT_FALSE(WriteClubLog(ClubLog{}, dir.File("Quarnel.clb")));
  const auto lines = SplitLines(dir.Read("Quarnel.clb"));
  // Five member lines, ten champion lines, the tag line and the seal line.
  ASSERT_EQ(lines.size(), 17u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[i], std::string(70, '#'));
  for (int i = 5; i < 15; ++i) EXPECT_EQ(lines[i], std::string(17, '#'));
  EXPECT_EQ(lines[15].substr(0, 5), "{sclb");
  // 17 is the least length of a tag line; a shorter one is reported as ShortLine even under a
  // correct seal.
  EXPECT_GE(lines[15].size(), 17u);
  // Ten free characters followed by three sums of six digits each.
  EXPECT_EQ(lines[16].size(), 28u);
  EXPECT_EQ(CheckLog(dir.File("Quarnel.clb"), LogKind::Club), LogCheck::Valid);
  auto read = ReadClubLog(dir.File("Quarnel.clb"));
  ASSERT_TRUE(read) << read.error().Message();
  EXPECT_TRUE(read->table[1].IsEmpty());
  EXPECT_TRUE(read->champions[10].IsFree());
}

TEST(ClubLog, SealSumsCheckedByHand) {
  TempDir dir;
  ClubLog club;
  // A fixed tag of exactly 17 characters makes the sums computable by hand, independent of the tag
  // text that a new ClubLog brings along.
  club.tagLine = "{sclb" + std::string(12, 'x');
  // The seal line then reads as "Quarnel", the marker "---" and the sums 020183, 010140 and
  // 010069, each filled with zeros to six digits.
  ASSERT_FALSE(WriteClubLog(club, dir.File("Quarnel.clb")));
  // All 17 lines but the seal: five lines of 70 "#", ten of 17 "#" (code 35)
  // and the tag "{sclb" (123 115 99 108 98) with twelve "x" (120).
  // Sum of all:            350*35 + 170*35 + 543 + 12*120              = 20183.
  // Line + column odd:     5*35*35 + (5*9 + 5*8)*35 + 123+99+98 + 6*120 = 10140.
  // Line + column mod 4 is 2 or 3: (36+35+34+35+36)*35 + 85*35
  //                        + 115+99 + 6*120                            = 10069.
  EXPECT_EQ(SplitLines(dir.Read("Quarnel.clb"))[16], "Quarnel---020183010140010069");
}

TEST(ClubLog, MemberLineLayout) {
  TempDir dir;
  ClubLog club;
  PlayerRecord& r = club.table[1];
  r = NewPlayerRecord("Boris", "abc");
  r.totalRounds = 23;
  r.prizes = 12;
  r.penalties = 8;
  r.draws = 3;
  r.generalScore = 4;
  r.cyclePrizes = 2;
  r.cyclePenalties = 1;
  r.cycleScore = 1;
  r.rating = 1234;
  r.computerRating = 987;
  ASSERT_FALSE(WriteClubLog(club, dir.File("Quarnel.clb")));
  const std::string line = SplitLines(dir.Read("Quarnel.clb"))[0];
  // The widths add up to 70: name 10, password 7, three blanks, four counts of 6, general score 7,
  // three cycle counts of 2, cycle score 4, one blank and two ratings of 4. cycleRounds has no
  // field.
  ASSERT_EQ(line.size(), 70u);
  EXPECT_EQ(line.substr(0, 10), "Boris     ");
  // Five password characters become seven of cipher text. The filling blanks are enciphered with
  // the rest, so the decoded text is "abc  " and not "abc".
  EXPECT_EQ(TextCipher(CipherKey::ClubPasswords).Decode(line.substr(10, 7)), "abc  ");
  EXPECT_EQ(line.substr(17),
            "   "
            "    23"
            "    12"
            "     8"
            "     3"
            "      4"
            " 2"
            " 1"
            " 0"
            "   1"
            " "
            "1234"
            " 987");
}

TEST(ClubLog, HandWrittenFileIsReadAndTwentyThreeRoundsGiveThreeInTheCycle) {
  TempDir dir;
  // Five bytes encode to seven characters, exactly the width of the password field, so the
  // hand-written lines keep their columns.
  const std::string password = TextCipher(CipherKey::ClubPasswords).Encode("q1w2e");
  std::vector<std::string> lines = {
      "Zoe       " + password + "       23    12     8     3      4 2 1 0   1 1234 987",
      // Windows-1251 bytes of "Дима" (a name in Cyrillic).
      "\xC4\xE8\xEC\xE0      " + password + "        7     0     7     0     -7 0 7 0  -7 10991301",
  };
  for (int i = 0; i < 3; ++i) lines.push_back(std::string(70, '#'));
  lines.push_back(
      "Zoe       "
      "      7");
  for (int i = 0; i < 9; ++i) lines.push_back(std::string(17, '#'));
  lines.push_back("{sclb hand-made club file");
  // The seal line has only its ten free characters so far. ResealLog appends the three sums, which
  // is why it has to run before the check.
  lines.push_back("handmade!!");
  dir.Write("Quarnel.clb", JoinLines(lines));
  ASSERT_FALSE(ResealLog(dir.File("Quarnel.clb"), LogKind::Club));
  ASSERT_EQ(CheckLog(dir.File("Quarnel.clb"), LogKind::Club), LogCheck::Valid);

  auto club = ReadClubLog(dir.File("Quarnel.clb"));
  ASSERT_TRUE(club) << club.error().Message();
  const PlayerRecord& zoe = club->table[1];
  EXPECT_EQ(zoe.name, "Zoe");
  EXPECT_EQ(zoe.password, "q1w2e");
  EXPECT_EQ(zoe.totalRounds, 23);
  // 23 rounds leave 3 in the current cycle of ten; the line itself has no such number.
  EXPECT_EQ(zoe.cycleRounds, 3);
  EXPECT_EQ(zoe.prizes, 12);
  EXPECT_EQ(zoe.penalties, 8);
  EXPECT_EQ(zoe.draws, 3);
  EXPECT_EQ(zoe.generalScore, 4);
  EXPECT_EQ(zoe.cyclePrizes, 2);
  EXPECT_EQ(zoe.cyclePenalties, 1);
  EXPECT_EQ(zoe.cycleDraws, 0);
  EXPECT_EQ(zoe.cycleScore, 1);
  EXPECT_EQ(zoe.rating, 1234);
  EXPECT_EQ(zoe.computerRating, 987);
  const PlayerRecord& dima = club->table[2];
  // Names are Windows-1251 on disk, one byte for each character, and UTF-8 in memory.
  EXPECT_EQ(dima.name, "\u0414\u0438\u043C\u0430");
  EXPECT_EQ(dima.cycleRounds, 7);
  EXPECT_EQ(dima.generalScore, -7);
  EXPECT_EQ(dima.cycleScore, -7);
  // The two ratings touch in the line, "10991301", so they are told apart by column and not by
  // blanks.
  EXPECT_EQ(dima.rating, 1099);
  EXPECT_EQ(dima.computerRating, 1301);
  EXPECT_TRUE(club->table[3].IsEmpty());
  EXPECT_EQ(club->champions[1].name, "Zoe");
  EXPECT_EQ(club->champions[1].Score(), 7);
  EXPECT_TRUE(club->champions[2].IsFree());
  EXPECT_EQ(club->tagLine, "{sclb hand-made club file");
  // Resealing keeps the first ten characters of the seal line and replaces what follows them.
  EXPECT_EQ(club->sealLine.substr(0, 10), "handmade!!");
}

TEST(ClubLog, RoundTripKeepsEveryValue) {
  TempDir dir;
  const ClubLog club = SampleClub();
  ASSERT_FALSE(WriteClubLog(club, dir.File("Quarnel.clb")));
  EXPECT_EQ(CheckLog(dir.File("Quarnel.clb"), LogKind::Club), LogCheck::Valid);
  auto read = ReadClubLog(dir.File("Quarnel.clb"));
  ASSERT_TRUE(read) << read.error().Message();
  // Whole tables can be compared here because the sample leaves the working slot empty, as it also
  // is after a read.
  EXPECT_EQ(read->table, club.table);
  EXPECT_EQ(read->champions, club.champions);
  EXPECT_EQ(read->tagLine, club.tagLine);
  // Written again, the file is the same to the byte.
  const std::string first = dir.Read("Quarnel.clb");
  ASSERT_FALSE(WriteClubLog(*read, dir.File("Quarnel.clb")));
  EXPECT_EQ(dir.Read("Quarnel.clb"), first);
}

// A number too large for its field is written as the largest the field
// holds (the smallest for a negative one); written longer, it pushed the
// fields after it out of place and the member read back as other numbers.
TEST(ClubLog, NumbersBeyondTheirFieldsAreWrittenAtTheFieldsLimit) {
  // Each case pushes one field beyond its width. The sign takes a character of its own, so the
  // seven characters of the general score hold 9999999 but go down only to -999999. Counts cannot
  // be negative, so -5 is written as 0.
  const struct {
    int PlayerRecord::*field;
    int value;
    int written;
  } kCases[] = {
      {&PlayerRecord::totalRounds, 1234567, 999999},
      {&PlayerRecord::prizes, 1000000, 999999},
      {&PlayerRecord::penalties, -5, 0},
      {&PlayerRecord::draws, 2000000, 999999},
      {&PlayerRecord::generalScore, 12345678, 9999999},
      {&PlayerRecord::generalScore, -1000000, -999999},
      {&PlayerRecord::cycleDraws, 100, 99},
      {&PlayerRecord::cycleScore, -1000, -999},
      {&PlayerRecord::rating, 10020, 9999},
      {&PlayerRecord::computerRating, -1000, -999},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "value " << c.value);
    TempDir dir;
    // A fresh club for each case, so that a value out of range does not carry over into the next
    // one.
    ClubLog club = SampleClub();
    // Member 2 sits between two others, so a line that grew or shrank would show in its own later
    // fields, and a shift of lines would show in its neighbours.
    club.table[2].*c.field = c.value;
    ASSERT_FALSE(WriteClubLog(club, dir.File("Quarnel.clb")));
    EXPECT_EQ(CheckLog(dir.File("Quarnel.clb"), LogKind::Club), LogCheck::Valid);
    auto read = ReadClubLog(dir.File("Quarnel.clb"));
    ASSERT_TRUE(read) << read.error().Message();
    PlayerRecord expected = club.table[2];
    expected.*c.field = c.written;
    // The reader sees the limited number, so the cycle follows from that one: 1234567 is written
    // as 999999 and comes back with 9 rounds in the cycle, not 7.
    expected.cycleRounds = expected.totalRounds % 10;
    EXPECT_EQ(read->table[2], expected);
    EXPECT_EQ(read->table[1], club.table[1]);
    EXPECT_EQ(read->table[3], club.table[3]);
  }
}

TEST(ClubLog, ResealKeepsTheStatisticsMarker) {
  TempDir dir;
  ASSERT_FALSE(WriteClubLog(SampleClub(), dir.File("Quarnel.clb")));
  auto lines = SplitLines(dir.Read("Quarnel.clb"));
  // The marker is characters 8 to 10 of the seal line and belongs to the free part, so this change
  // alone would leave the seal valid.
  lines[16].replace(7, 3, "zur");
  // Overwrites the first of the three sums; this is what causes the mismatch that the next check
  // expects.
  lines[16].replace(10, 6, "999999");
  dir.Write("Quarnel.clb", JoinLines(lines));
  EXPECT_EQ(CheckLog(dir.File("Quarnel.clb"), LogKind::Club), LogCheck::SealMismatch);
  ASSERT_FALSE(ResealLog(dir.File("Quarnel.clb"), LogKind::Club));
  EXPECT_EQ(CheckLog(dir.File("Quarnel.clb"), LogKind::Club), LogCheck::Valid);
  auto club = ReadClubLog(dir.File("Quarnel.clb"));
  ASSERT_TRUE(club);
  EXPECT_EQ(StatisticsMarker(*club), "zur");
  // And a write carries it on.
  ASSERT_FALSE(WriteClubLog(*club, dir.File("Quarnel.clb")));
  EXPECT_EQ(SplitLines(dir.Read("Quarnel.clb"))[16].substr(0, 10), "Quarnelzur");
  // A club that was not read from a file has the marker "---".
  EXPECT_EQ(StatisticsMarker(ClubLog{}), "---");
}

TEST(ClubLog, ResealLeavesMissingAndIncompleteFilesAlone) {
  TempDir dir;
  // The returned value is an error, so true means that resealing failed. A missing file must not
  // be created by the attempt.
  EXPECT_TRUE(ResealLog(dir.File("Quarnel.clb"), LogKind::Club));
  EXPECT_FALSE(std::filesystem::exists(dir.File("Quarnel.clb")));
  // Ten lines are too few for a club log, so there is no seal line to renew. The error states the
  // count, and the file keeps its bytes.
  const std::string ten = JoinLines(std::vector<std::string>(10, std::string(70, '#')));
  dir.Write("Quarnel.clb", ten);
  const auto error = ResealLog(dir.File("Quarnel.clb"), LogKind::Club);
  ASSERT_TRUE(error);
  EXPECT_NE(error->Message().find("10 lines"), std::string::npos);
  EXPECT_EQ(dir.Read("Quarnel.clb"), ten);
}

TEST(ClubLog, FailedWriteNamesTheFile) {
  const auto error = WriteClubLog(SampleClub(), "/nonexistent/folder/Quarnel.clb");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->path, "/nonexistent/folder/Quarnel.clb");
}

TEST(HistoryLogs, MissingFileChecksAsMissing) {
  TempDir dir;
  EXPECT_EQ(CheckLog(dir.File("Quarnel.clb"), LogKind::Club), LogCheck::Missing);
  EXPECT_EQ(CheckLog(dir.File("Quarnel.net"), LogKind::Net), LogCheck::Missing);
  // A path that exists but is a folder counts as missing too.
  EXPECT_EQ(CheckLog(dir.path().string(), LogKind::Net), LogCheck::Missing);
}

TEST(HistoryLogs, KindComesFromTheExtension) {
  EXPECT_EQ(LogKindOf("a/b/Quarnel.clb"), LogKind::Club);
  // Letter case does not matter, but there has to be a real extension: "clb" by itself is a file
  // name without one.
  EXPECT_EQ(LogKindOf("QUARNEL.CLB"), LogKind::Club);
  EXPECT_EQ(LogKindOf("x.net"), LogKind::Net);
  EXPECT_EQ(LogKindOf("Quarnel.cfg"), std::nullopt);
  EXPECT_EQ(LogKindOf("clb"), std::nullopt);
}

// A sound log changed on disk, and what CheckLog must then say.
struct Tampering {
  const char* name;
  LogKind kind;
  // Gets the lines without their CR LF and may change, add or remove some; the test joins and
  // writes them afterwards.
  std::function<void(std::vector<std::string>&)> change;
  // Renews the sums after the change, so that the seal matches the altered text and the tag and
  // the line lengths are what is left to object to.
  bool resealAfter;
  // When several things are wrong, the tag counts first, then the seal, then the lengths. Removing
  // a member line puts the seal line where the tag belongs and gives WrongTag; cutting a member
  // line gives SealMismatch, and ShortLine once it is resealed.
  LogCheck expected;
};

void SwapChars(std::vector<std::string>& lines, std::size_t line1, std::size_t col1, std::size_t line2,
               std::size_t col2) {
  // Lines and columns count from 1, as in the seal's formula, so the numbers in a case can be put
  // into it directly.
  char& a = lines[line1 - 1][col1 - 1];
  char& b = lines[line2 - 1][col2 - 1];
  // Two equal characters would leave the file valid and the case would fail without a visible
  // reason. ASSERT_NE returns from this function, which therefore has to be void.
  ASSERT_NE(a, b) << "a swap of equal characters changes nothing";
  std::swap(a, b);
}

void PrintTo(const Tampering& t, std::ostream* os) { *os << t.name; }

class LogTampering : public ::testing::TestWithParam<Tampering> {};

TEST_P(LogTampering, IsFound) {
  TempDir dir;
  const Tampering& t = GetParam();
  const std::string path = dir.File(t.kind == LogKind::Club ? "Quarnel.clb" : "Quarnel.net");
  if (t.kind == LogKind::Club) {
    ASSERT_FALSE(WriteClubLog(SampleClub(), path));
  } else {
    NetLog log;
    for (int k = 0; k < 4; ++k)
      RecordNetGame(log, NetGame{"0" + std::to_string(k + 1) + ".02.2024", "Me", "Rival" + std::to_string(k), k % 3});
    RecordNetGame(log, NetGame{"09.02.2024", "Me", "Rival1", 2});
    ASSERT_FALSE(SaveNetLog(log, path));
  }
  // The untouched file has to be valid first; otherwise a later verdict could have another cause
  // than the change.
  ASSERT_EQ(CheckLog(path, t.kind), LogCheck::Valid);
  const std::string name = t.kind == LogKind::Club ? "Quarnel.clb" : "Quarnel.net";
  auto lines = SplitLines(dir.Read(name));
  t.change(lines);
  dir.Write(name, JoinLines(lines));
  if (t.resealAfter) {
    // Resealing has to follow the rewrite, as it works on the file and not on the lines in memory.
    ASSERT_FALSE(ResealLog(path, t.kind));
  }
  EXPECT_EQ(CheckLog(path, t.kind), t.expected);
}

// Sample club: line 1 "Anna" 23 rounds, general score 11 at columns 45-51;
// line 2 a Cyrillic name, 9 rounds; line 3 "Claude", 21 rounds.
INSTANTIATE_TEST_SUITE_P(
    Files, LogTampering,
    ::testing::Values(
        Tampering{"ChangedScoreDigit", LogKind::Club, [](auto& l) { l[0][50] = '9'; }, false, LogCheck::SealMismatch},
        Tampering{"SwappedNeighbours", LogKind::Club, [](auto& l) { SwapChars(l, 1, 25, 1, 26); }, false,
                  LogCheck::SealMismatch},
        Tampering{"SwappedTwoApart", LogKind::Club, [](auto& l) { SwapChars(l, 1, 49, 1, 51); }, false,
                  LogCheck::SealMismatch},
        Tampering{"SwappedThreeApart", LogKind::Club, [](auto& l) { SwapChars(l, 1, 23, 1, 26); }, false,
                  LogCheck::SealMismatch},
        Tampering{"SwappedAcrossLines", LogKind::Club, [](auto& l) { SwapChars(l, 1, 26, 3, 25); }, false,
                  LogCheck::SealMismatch},
        Tampering{"SameColumnOfNeighbouringLines", LogKind::Club, [](auto& l) { SwapChars(l, 1, 26, 2, 26); }, false,
                  LogCheck::SealMismatch},
        Tampering{"MembersExchanged", LogKind::Club, [](auto& l) { std::swap(l[0], l[2]); }, false,
                  LogCheck::SealMismatch},
        Tampering{"ChampionNameChanged", LogKind::Club, [](auto& l) { l[5][0] = 'B'; }, false, LogCheck::SealMismatch},
        Tampering{"TagFreeTextChanged", LogKind::Club, [](auto& l) { l[15] += "!"; }, false, LogCheck::SealMismatch},
        Tampering{"SumDigitChanged", LogKind::Club, [](auto& l) { l[16][27] = l[16][27] == '0' ? '1' : '0'; }, false,
                  LogCheck::SealMismatch},
        Tampering{"SealStartIsFree", LogKind::Club, [](auto& l) { l[16].replace(0, 10, "0123456789"); }, false,
                  LogCheck::Valid},
        Tampering{"LinesAfterTheSealAreIgnored", LogKind::Club, [](auto& l) { l.push_back("anything"); }, false,
                  LogCheck::Valid},
        Tampering{"SealLineMissing", LogKind::Club, [](auto& l) { l.pop_back(); }, false, LogCheck::SealMismatch},
        Tampering{"MemberLineMissing", LogKind::Club, [](auto& l) { l.erase(l.begin() + 2); }, false,
                  LogCheck::WrongTag},
        Tampering{"MemberLineCut", LogKind::Club, [](auto& l) { l[1].pop_back(); }, false, LogCheck::SealMismatch},
        Tampering{"MemberLineCutResealed", LogKind::Club, [](auto& l) { l[1].pop_back(); }, true, LogCheck::ShortLine},
        Tampering{"ChampionLineOfSixteenResealed", LogKind::Club, [](auto& l) { l[7].resize(16); }, true,
                  LogCheck::ShortLine},
        Tampering{"TagLineOfSixteenResealed", LogKind::Club, [](auto& l) { l[15].resize(16); }, true,
                  LogCheck::ShortLine},
        Tampering{"SealLineOfTwentySeven", LogKind::Club, [](auto& l) { l[16].resize(27); }, false,
                  LogCheck::SealMismatch},
        Tampering{"OtherGameResealed", LogKind::Club, [](auto& l) { l[15][0] = '|'; }, true, LogCheck::WrongTag},
        Tampering{"OtherVersionResealed", LogKind::Club, [](auto& l) { l[15][1] = 't'; }, true, LogCheck::WrongTag},
        Tampering{"NetTagInClubFileResealed", LogKind::Club, [](auto& l) { l[15].replace(2, 3, "net"); }, true,
                  LogCheck::WrongTag},
        Tampering{"EverythingGone", LogKind::Club, [](auto& l) { l.clear(); }, false, LogCheck::WrongTag},
        Tampering{"NetWinsChanged", LogKind::Net, [](auto& l) { l[0][36] = '7'; }, false, LogCheck::SealMismatch},
        Tampering{"NetNeighboursSwapped", LogKind::Net, [](auto& l) { SwapChars(l, 1, 10, 1, 11); }, false,
                  LogCheck::SealMismatch},
        Tampering{"NetEntriesExchanged", LogKind::Net, [](auto& l) { std::swap(l[0], l[1]); }, false,
                  LogCheck::SealMismatch},
        Tampering{"NetEntryCutResealed", LogKind::Net, [](auto& l) { l[9].resize(50); }, true, LogCheck::ShortLine},
        Tampering{"ClubTagInNetFileResealed", LogKind::Net, [](auto& l) { l[10].replace(2, 3, "clb"); }, true,
                  LogCheck::WrongTag}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A damaged file fed to a reader, and a piece of the reason it must give.
struct DamagedLog {
  const char* name;
  LogKind kind;
  std::function<void(std::vector<std::string>&)> change;
  // Searched for anywhere in the message, so a case may name just the part that matters, such as
  // the field.
  const char* reason;
};

void PrintTo(const DamagedLog& d, std::ostream* os) { *os << d.name; }

class DamagedLogs : public ::testing::TestWithParam<DamagedLog> {};

TEST_P(DamagedLogs, AreRefusedWithTheFileAndTheReason) {
  TempDir dir;
  const DamagedLog& d = GetParam();
  const std::string path = dir.File(d.kind == LogKind::Club ? "Quarnel.clb" : "Quarnel.net");
  if (d.kind == LogKind::Club) {
    ASSERT_FALSE(WriteClubLog(SampleClub(), path));
  } else {
    NetLog log;
    RecordNetGame(log, NetGame{"01.02.2024", "Me", "Rival", 2});
    ASSERT_FALSE(SaveNetLog(log, path));
  }
  // TempDir reads and writes by a name inside its folder, while the readers take the full path.
  const std::string name = std::filesystem::path(path).filename().string();
  auto lines = SplitLines(dir.Read(name));
  d.change(lines);
  dir.Write(name, JoinLines(lines));
  // An accepted file gives an empty message, which the next assertion turns into a failure. The
  // file is not changed between the two reads, so both give the same result.
  const std::string message = d.kind == LogKind::Club ? (ReadClubLog(path) ? "" : ReadClubLog(path).error().Message())
                                                      : (ReadNetLog(path) ? "" : ReadNetLog(path).error().Message());
  ASSERT_FALSE(message.empty()) << "the damaged file was accepted";
  // rfind with start 0 can match only at the very beginning, so this demands that the message
  // starts with the path.
  EXPECT_EQ(message.rfind(path, 0), 0u) << message;
  EXPECT_NE(message.find(d.reason), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedLogs,
    ::testing::Values(
        DamagedLog{"Truncated", LogKind::Club, [](auto& l) { l.resize(10); }, "10 lines, 17 expected"},
        DamagedLog{"Empty", LogKind::Club, [](auto& l) { l.clear(); }, "0 lines"},
        DamagedLog{"ShortMemberLine", LogKind::Club, [](auto& l) { l[1].resize(60); }, "line 2 is shorter than 70"},
        DamagedLog{"FreeSlotTooShort", LogKind::Club, [](auto& l) { l[4].resize(20); }, "line 5 is shorter"},
        DamagedLog{"LetterInPrizes", LogKind::Club, [](auto& l) { l[0][30] = 'x'; }, "line 1 holds no valid prizes"},
        DamagedLog{"BlankRating", LogKind::Club, [](auto& l) { l[2].replace(62, 4, "    "); },
                   "line 3 holds no valid rating"},
        DamagedLog{"NegativeRounds", LogKind::Club, [](auto& l) { l[0].replace(20, 6, "    -3"); }, "total rounds"},
        DamagedLog{"PasswordNotDeciphered", LogKind::Club, [](auto& l) { l[0].replace(10, 7, "#######"); }, "password"},
        DamagedLog{"ShortChampionLine", LogKind::Club, [](auto& l) { l[7].resize(12); }, "line 8 is shorter than 17"},
        DamagedLog{"NetTruncated", LogKind::Net, [](auto& l) { l.resize(11); }, "11 lines, 12 expected"},
        DamagedLog{"NetShortEntry", LogKind::Net, [](auto& l) { l[3].resize(50); }, "line 4 is shorter than 51"},
        DamagedLog{"NetLetterInGames", LogKind::Net, [](auto& l) { l[0][49] = '?'; },
                   "line 1 holds no valid games played"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(HistoryLogs, BinaryJunkIsRefusedOrReadButNeverCrashes) {
  TempDir dir;
  // A fixed seed gives the same junk in every run, so a failure can be repeated.
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    // From 0 to 1499 bytes, so an empty file can come up as well.
    const int size = static_cast<int>(random() % 1500);
    // About one byte in forty is made a line feed. With evenly spread bytes alone it would be one
    // in 256, and few files would have enough lines to get past the line count.
    for (int k = 0; k < size; ++k) bytes += static_cast<char>(random() % 40 == 0 ? '\n' : random() % 256);
    dir.Write("junk.clb", bytes);
    dir.Write("junk.net", bytes);
    EXPECT_NE(CheckLog(dir.File("junk.clb"), LogKind::Club), LogCheck::Valid);
    EXPECT_NE(CheckLog(dir.File("junk.net"), LogKind::Net), LogCheck::Valid);
    auto club = ReadClubLog(dir.File("junk.clb"));
    // Junk may happen to fit the layout, so acceptance is not a failure here; a refusal has to
    // name the file.
    if (!club) {
      EXPECT_EQ(club.error().path, dir.File("junk.clb"));
    }
    auto net = ReadNetLog(dir.File("junk.net"));
    if (!net) {
      EXPECT_EQ(net.error().path, dir.File("junk.net"));
    }
  }
}

TEST(NetLog, EntryLineLayout) {
  TempDir dir;
  NetLog log;
  log.entries[0] = NetEntry{"05.03.2024", "Me", "Opp", 3, 5, 10};
  ASSERT_FALSE(SaveNetLog(log, dir.File("Quarnel.net")));
  const auto lines = SplitLines(dir.Read("Quarnel.net"));
  // Ten entries, the tag line and the seal line.
  ASSERT_EQ(lines.size(), 12u);
  // 51 characters: the date and two names of 10 each, then first wins, second wins and games
  // played, right-aligned in 7 each.
  EXPECT_EQ(lines[0], "05.03.2024Me        Opp             3      5     10");
  for (int i = 1; i < 10; ++i) EXPECT_EQ(lines[i], std::string(51, '#'));
  EXPECT_EQ(lines[10].substr(0, 5), "{snet");
  EXPECT_EQ(CheckLog(dir.File("Quarnel.net"), LogKind::Net), LogCheck::Valid);
  // Draws are not stored but follow from the counts: 10 games less 3 and 5 wins leave 2.
  EXPECT_EQ(log.entries[0].Draws(), 2);
}

// Ten entries, most recent first: "Me" against P1 .. P10.
NetLog TenEntries() {
  NetLog log;
  // Wins and games differ from entry to entry, so a shift by one place shows in the numbers as
  // well as in the names. P7 comes from k = 6 and has 6 wins, 1 loss and 9 games.
  for (int k = 0; k < 10; ++k)
    log.entries[static_cast<std::size_t>(k)] = NetEntry{"01.01.2024", "Me", "P" + std::to_string(k + 1), k, 1, k + 3};
  return log;
}

TEST(NetLog, NewOpponentDropsTheOldestEntry) {
  NetLog log = TenEntries();
  const NetLog before = log;
  RecordNetGame(log, NetGame{"02.02.2024", "Me", "Newcomer", 1});
  // Result 1 is a win for the second name, so the new entry starts with 0, 1 and 1 game.
  EXPECT_EQ(log.entries[0], (NetEntry{"02.02.2024", "Me", "Newcomer", 0, 1, 1}));
  // The nine earlier entries move down by one and P10 falls off the end.
  for (std::size_t i = 1; i < 10; ++i) EXPECT_EQ(log.entries[i], before.entries[i - 1]) << i;
}

TEST(NetLog, GameAgainstTheSeventhOpponentMovesThatEntryToTheTop) {
  NetLog log = TenEntries();
  const NetLog before = log;
  RecordNetGame(log, NetGame{"03.03.2024", "Me", "P7", 2});
  // Result 2 is a win for the first name: 6, 1, 9 becomes 7, 1, 10, and the date is that of the
  // new game.
  EXPECT_EQ(log.entries[0], (NetEntry{"03.03.2024", "Me", "P7", 7, 1, 10}));
  for (std::size_t i = 1; i < 7; ++i) EXPECT_EQ(log.entries[i], before.entries[i - 1]) << i;
  // Only the entries that stood above P7 move down into the gap; those below it keep their places.
  for (std::size_t i = 7; i < 10; ++i) EXPECT_EQ(log.entries[i], before.entries[i]) << i;
}

TEST(NetLog, EntryWithTheOpponentFirstIsTurnedRound) {
  NetLog log;
  log.entries[0] = NetEntry{"01.01.2024", "Rival", "Me", 5, 2, 9};
  log.entries[1] = NetEntry{"01.01.2023", "Other", "Me", 1, 1, 2};
  RecordNetGame(log, NetGame{"04.04.2024", "Me", "Rival", 2});
  // The entry has Rival first with 5 wins to 2. Turned round it reads Me 2, Rival 5, and the win
  // for Me makes it 3, 5 and 10 games. The wins have to change sides together with the names.
  EXPECT_EQ(log.entries[0], (NetEntry{"04.04.2024", "Me", "Rival", 3, 5, 10}));
  EXPECT_EQ(log.entries[1], (NetEntry{"01.01.2023", "Other", "Me", 1, 1, 2}));
  RecordNetGame(log, NetGame{"05.04.2024", "Me", "Other", 1});
  // Turned round, the entry reads 1 and 1; result 1 gives the win to Other, now the second name,
  // hence 1, 2 and 3 games.
  EXPECT_EQ(log.entries[0], (NetEntry{"05.04.2024", "Me", "Other", 1, 2, 3}));
  EXPECT_EQ(log.entries[1], (NetEntry{"04.04.2024", "Me", "Rival", 3, 5, 10}));
}

TEST(NetLog, DrawCountsOnlyTheGame) {
  NetLog log;
  log.entries[0] = NetEntry{"01.01.2024", "Me", "Rival", 5, 2, 9};
  RecordNetGame(log, NetGame{"02.01.2024", "Me", "Rival", 3});
  // Result 3 raises neither side's wins, so the draw shows up as the growing gap between the games
  // and the wins.
  EXPECT_EQ(log.entries[0], (NetEntry{"02.01.2024", "Me", "Rival", 5, 2, 10}));
  EXPECT_EQ(log.entries[0].Draws(), 3);
}

TEST(NetLog, NamesAreComparedInTheirTenCharacters) {
  NetLog log;
  log.entries[0] = NetEntry{"01.01.2024", "Maximilian", "Rival", 0, 0, 1};
  // The new name has eleven characters and is cut to ten before the comparison. Compared in full
  // it would not match the stored name, and the pair would get a second entry.
  RecordNetGame(log, NetGame{"02.01.2024", "Maximiliano", "Rival", 2});
  EXPECT_EQ(log.entries[0], (NetEntry{"02.01.2024", "Maximilian", "Rival", 1, 0, 2}));
  EXPECT_TRUE(log.entries[1].IsFree());
}

TEST(NetLog, WrittenSealedAndReadBack) {
  TempDir dir;
  NetLog log = TenEntries();
  log.entries[9] = NetEntry{};
  // WriteNetLog records the game in the log it is given and then writes the file, whereas
  // SaveNetLog writes the log as it stands. That is why the file is compared with the changed log
  // below.
  ASSERT_FALSE(WriteNetLog(log, dir.File("Quarnel.net"), NetGame{"06.06.2024", "\u042F", "P3", 2}));
  EXPECT_EQ(CheckLog(dir.File("Quarnel.net"), LogKind::Net), LogCheck::Valid);
  auto read = ReadNetLog(dir.File("Quarnel.net"));
  ASSERT_TRUE(read) << read.error().Message();
  EXPECT_EQ(read->entries, log.entries);
  EXPECT_EQ(read->tagLine, log.tagLine);
  EXPECT_EQ(read->entries[0].firstName, "\u042F");
}

// A count that has reached the largest number of its seven characters stays
// there; counted on, it was written eight characters long and the history
// read back as other numbers.
TEST(NetLog, CountsStopAtTheLargestNumberTheirFieldsHold) {
  // The largest number of seven digits, which is the width of each count.
  constexpr int kLargest = 9999999;
  const struct {
    int NetEntry::*full;
    // A result that would raise the full count: 2 for the first name's wins, 1 for the second's.
    // The number of games goes up with any result.
    int result;
  } kCases[] = {{&NetEntry::firstWins, 2}, {&NetEntry::secondWins, 1}, {&NetEntry::gamesPlayed, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "result " << c.result);
    TempDir dir;
    NetLog log = TenEntries();
    log.entries[0].*c.full = kLargest;
    ASSERT_FALSE(WriteNetLog(log, dir.File("Quarnel.net"), NetGame{"02.02.2024", "Me", "P1", c.result}));
    // P1 is already at the top, so the updated entry is still entries[0]. Its full count stays
    // where it is, and the game is still written.
    EXPECT_EQ(log.entries[0].*c.full, kLargest);
    EXPECT_EQ(CheckLog(dir.File("Quarnel.net"), LogKind::Net), LogCheck::Valid);
    auto read = ReadNetLog(dir.File("Quarnel.net"));
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(read->entries, log.entries);
  }
}

TEST(NetLog, PeerNameWithLineBreaksCannotSplitTheFile) {
  TempDir dir;
  NetLog log;
  ASSERT_FALSE(WriteNetLog(log, dir.File("Quarnel.net"), NetGame{"06.06.2024", "Me", "A\r\nB#\n", 2}));
  // CR LF in the name would end the entry's line early and give a thirteenth line.
  EXPECT_EQ(SplitLines(dir.Read("Quarnel.net")).size(), 12u);
  EXPECT_EQ(CheckLog(dir.File("Quarnel.net"), LogKind::Net), LogCheck::Valid);
  auto read = ReadNetLog(dir.File("Quarnel.net"));
  ASSERT_TRUE(read);
  // Each CR and each LF becomes one "?", so the name keeps its six characters; a "#" inside a name
  // is kept.
  EXPECT_EQ(read->entries[0].secondName, "A??B#?");
  // The next game against the same peer finds the same entry.
  RecordNetGame(*read, NetGame{"07.06.2024", "Me", "A\r\nB#\n", 1});
  EXPECT_EQ(read->entries[0].gamesPlayed, 2);
}

TEST(NetLog, FailedWriteNamesTheFileAndKeepsTheOldOne) {
  TempDir dir;
  NetLog log;
  const auto error = WriteNetLog(log, "/nonexistent/folder/Quarnel.net", NetGame{"06.06.2024", "Me", "You", 2});
  ASSERT_TRUE(error);
  EXPECT_EQ(error->path, "/nonexistent/folder/Quarnel.net");
  // The game is recorded in memory before the write, so a failed write does not lose it from the
  // log that the caller holds.
  EXPECT_EQ(log.entries[0].gamesPlayed, 1);
}

}  // namespace
