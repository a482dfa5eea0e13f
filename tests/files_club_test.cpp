// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "club_printers.h"
#include "files/club.h"
#include "files/history_logs.h"
#include "temp_dir.h"

namespace {

using namespace quarnel::files;
using quarnel::testing::TempDir;

// One rating change seen from the side of `own`: `score` is 1 for a win, 0.5 for a draw and 0 for
// a loss, and `expected` is the new rating of `own` alone. The opponent's new rating needs a case
// of its own with the two ratings exchanged.
struct EloCase {
  int own, other;
  double score;
  int expected;
};

// googletest finds PrintTo through the namespace of its argument, so it has to stay beside the
// struct. Without it a failing parameter is printed as raw bytes.
void PrintTo(const EloCase& c, std::ostream* os) { *os << c.own << " vs " << c.other << " scoring " << c.score; }

class Elo : public ::testing::TestWithParam<EloCase> {};

TEST_P(Elo, NewRating) {
  const EloCase& c = GetParam();
  EXPECT_EQ(EloUpdate(c.own, c.other, c.score), c.expected);
}

// The last two cases show the expectation at a distance of 1000 points: the favourite expects 1 /
// (1 + 10^-2.5) = 0.9968, so a win at K 15 adds 0.05 and rounds away, while the outsider at K 30
// gains 29.9 and ends at 1030. At the two ends of int the result has to stop at the limit, since
// adding 5 or taking 15 would leave the range.
INSTANTIATE_TEST_SUITE_P(Files, Elo,
                         ::testing::Values(
                             // Equal ratings expect 0.5: K x 0.5 either way.
                             EloCase{1200, 1200, 1, 1215}, EloCase{1200, 1200, 0, 1185}, EloCase{1200, 1200, 0.5, 1200},
                             // 1500 against 1200 expects 1 / (1 + 10^-0.75) = 0.8490; 15 x 0.1510 = 2.26.
                             EloCase{1500, 1200, 1, 1502},
                             // 1200 against 1500 expects 0.1510; 30 x -0.1510 = -4.53.
                             EloCase{1200, 1500, 0, 1195},
                             // K bands: 30 below 1500, 15 up to 2399, 10 from 2400.
                             EloCase{1499, 1499, 1, 1514}, EloCase{2400, 2400, 1, 2405}, EloCase{2400, 2400, 0, 2395},
                             // K 15 at equal ratings moves by 7.5: halves go to the even neighbour.
                             EloCase{1600, 1600, 1, 1608},  // 1607.5
                             // Ratings far outside anything real neither overflow nor wrap.
                             EloCase{1200, -2147483000, 0, 1170}, EloCase{2147483647, 2147483647, 1, 2147483647},
                             EloCase{-2147483647 - 1, -2147483647 - 1, 0, -2147483647 - 1},
                             EloCase{1600, 1600, 0, 1592},  // 1592.5
                             EloCase{1601, 1601, 1, 1608},  // 1608.5
                             EloCase{1601, 1601, 0, 1594},  // 1593.5
                             EloCase{2399, 2399, 1, 2406},  // 2406.5
                             // Far apart: the favourite gains almost nothing.
                             EloCase{2000, 1000, 1, 2000}, EloCase{1000, 2000, 1, 1030}));

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    long long expected;
  } cases[] = {
      {2.5, 2},
      {3.5, 4},
      {24.5, 24},
      {-2.5, -2},
      {-3.5, -4},
      {0.5, 0},
      {1.5, 2},
      {2.4999, 2},
      {2.5001, 3},
      {1007.5, 1008},
      {1006.5, 1006},
      {-0.4, 0},
      {7.0, 7},
      // What decimal arithmetic leaves a hair off the half is still a half.
      {(1.0 / 16 + 16 / 1000.0) * 1000.0, 78},  // Kon 16, Sco 1
      {(5.0 / 16 + 16 / 1000.0) * 1000.0, 328},
      {(3.0 / 16 + 16 / 1000.0) * 1000.0, 204},
      {(1.0 / 80 + 80 / 1000.0) * 1000.0, 92},
  };
  // The sums in the last rows are halves on paper, for example 62.5 + 16 = 78.5, which goes to the
  // even 78. Binary fractions may land slightly beside that, so the rounding needs a small
  // tolerance, yet one narrow enough that 2.4999 and 2.5001 still go to their nearest numbers.
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
  // Converting NaN to an integer is undefined in C++, so the function has to catch it before any
  // cast; the agreed answer is 0.
  EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
  // The same half-to-even rule applied to the third decimal: 0.0785 is 78.5 thousandths and gives
  // 0.078, and -0.0465 is -46.5 thousandths and gives -0.046.
  EXPECT_DOUBLE_EQ(RoundThousandths(1.0 / 16 + 16 / 1000.0), 0.078);
  EXPECT_DOUBLE_EQ(RoundThousandths(-1.0 / 16 + 16 / 1000.0), -0.046);
  EXPECT_DOUBLE_EQ(RoundThousandths(1.0 / 3 + 3 / 1000.0), 0.336);
}

// Five members with the given general scores, best first.
ClubLog ClubWithScores(std::initializer_list<int> scores) {
  ClubLog club;
  // Slots count from 1. Slots 1 to 5 are the stored members and slot 6 is the working place, so a
  // list of more than five scores would run into it.
  int slot = 1;
  for (int score : scores) {
    PlayerRecord r = NewPlayerRecord("M" + std::to_string(slot), "pw");
    // The reader rebuilds cycleRounds from the last digit of totalRounds. With 30 that digit is 0,
    // which is what the record holds here, so comparing it with the file can succeed.
    r.totalRounds = 30;
    // Won minus lost has to equal the score: 4 gives 19 and 15, -3 gives 15 and 18.
    r.prizes = 15 + (score > 0 ? score : 0);
    r.penalties = 15 - (score < 0 ? score : 0);
    r.generalScore = score;
    club.table[slot++] = r;
  }
  return club;
}

// The file on disk is sound and holds what memory holds.
void ExpectFileMatches(const ClubLog& club, const std::string& path) {
  // The check and the read are separate steps: CheckLog judges the file as a whole, seal included,
  // and ReadClubLog then shows that the values came through.
  EXPECT_EQ(CheckLog(path, LogKind::Club), LogCheck::Valid);
  auto read = ReadClubLog(path);
  ASSERT_TRUE(read) << read.error().Message();
  // The file has lines for five members, so the working slot 6 is left out. After an insertion it
  // still holds the inserted record in memory and would not match.
  for (int slot = 1; slot <= 5; ++slot) EXPECT_EQ(read->table[slot], club.table[slot]) << "slot " << slot;
  EXPECT_EQ(read->champions, club.champions);
}

TEST(PlayerRecord, NewPlayerAndTexts) {
  PlayerRecord r = NewPlayerRecord("Elisabetta-Maria", "ab");
  // Names are cut to ten characters and passwords are filled with blanks to five, the widths that
  // the club file stores.
  EXPECT_EQ(r.name, "Elisabetta");
  EXPECT_EQ(r.password, "ab   ");
  EXPECT_EQ(r.totalRounds, 0);
  // A new player has no rounds yet counts as present, so emptiness cannot be read from
  // totalRounds. A default-constructed record is the one that is empty.
  EXPECT_FALSE(r.IsEmpty());
  EXPECT_EQ(r.rating, 1200);
  EXPECT_EQ(r.computerRating, 1200);
  r.generalScore = -3;
  r.cycleScore = -3;
  r.cycleRounds = 4;
  // The texts are right-aligned to fixed widths of 6, 7, 4, 2 and 4 characters, with the minus
  // sign inside the width.
  EXPECT_EQ(r.TotalRoundsText(), "     0");
  EXPECT_EQ(r.GeneralScoreText(), "     -3");
  EXPECT_EQ(r.CycleScoreText(), "  -3");
  EXPECT_EQ(r.CycleRoundsText(), " 4");
  EXPECT_EQ(r.RatingText(), "1200");
  EXPECT_TRUE(PlayerRecord{}.IsEmpty());
}

TEST(ClubTable, NewPlayerWithEqualScoreGoesFirstAndPushesTheFifthOut) {
  TempDir dir;
  ClubLog club = ClubWithScores({0, 0, 0, 0, 0});
  const ClubLog before = club;
  // InsertRecordByScore takes its record from slot 6, so that slot has to be filled before the
  // call.
  club.table[6] = NewPlayerRecord("Newcomer", "pw");
  club.table[6].totalRounds = 1;
  club.table[6].draws = 1;
  // Has to agree with totalRounds % 10, since the file does not store it and the record read back
  // gets it from there.
  club.table[6].cycleRounds = 1;
  club.table[6].cycleDraws = 1;
  const InsertResult result = InsertRecordByScore(club, dir.File("Quarnel.clb"));
  EXPECT_FALSE(result.writeError);
  EXPECT_EQ(result.place, 1);
  EXPECT_EQ(club.table[1].name, "Newcomer");
  // The newcomer's score of 0 equals all five, and it goes ahead of its equals. The old slots 1 to
  // 4 move to 2 to 5 and the old fifth is lost.
  for (int slot = 2; slot <= 5; ++slot) EXPECT_EQ(club.table[slot], before.table[slot - 1]) << slot;
  ExpectFileMatches(club, dir.File("Quarnel.clb"));
}

// `scores` may list fewer than five members, which leaves the remaining slots empty; `place` is
// the slot where the record with `newScore` must end up.
struct InsertCase {
  const char* name;
  std::vector<int> scores;  // the members, best first
  int newScore;
  int place;
};

void PrintTo(const InsertCase& c, std::ostream* os) { *os << c.name; }

class InsertByScore : public ::testing::TestWithParam<InsertCase> {};

TEST_P(InsertByScore, FindsThePlaceAndShiftsTheRest) {
  TempDir dir;
  const InsertCase& c = GetParam();
  ClubLog club;
  for (std::size_t i = 0; i < c.scores.size(); ++i) {
    club.table[static_cast<int>(i) + 1] = NewPlayerRecord("M" + std::to_string(i + 1), "pw");
    club.table[static_cast<int>(i) + 1].generalScore = c.scores[i];
  }
  const ClubLog before = club;
  club.table[6] = NewPlayerRecord("Newcomer", "pw");
  club.table[6].generalScore = c.newScore;
  const InsertResult result = InsertRecordByScore(club, dir.File("Quarnel.clb"));
  EXPECT_EQ(result.place, c.place);
  // The insertion copies the record and leaves it in the working slot, so both places hold the
  // same values afterwards.
  EXPECT_EQ(club.table[c.place], club.table[6]);
  for (int slot = 1; slot < c.place; ++slot) EXPECT_EQ(club.table[slot], before.table[slot]) << slot;
  for (int slot = c.place + 1; slot <= 5; ++slot) EXPECT_EQ(club.table[slot], before.table[slot - 1]) << slot;
  ExpectFileMatches(club, dir.File("Quarnel.clb"));
}

// The place is the first slot that is empty or whose score is not higher. With 5, 3, 1, -1, -2 a
// new -1 passes 5, 3 and 1 and stops at the equal score in slot 4. An empty slot takes even a
// negative score, so -4 after 5 and 3 lands in slot 3.
INSTANTIATE_TEST_SUITE_P(Files, InsertByScore,
                         ::testing::Values(InsertCase{"AboveTheEqualScore", {5, 3, 1, -1, -2}, 1, 3},
                                           InsertCase{"BelowEveryHigherScore", {5, 3, 1, -1, -2}, -1, 4},
                                           InsertCase{"Best", {5, 3, 1, -1, -2}, 9, 1},
                                           InsertCase{"IntoTheFirstFreeSlot", {5, 3}, -4, 3},
                                           InsertCase{"IntoAnEmptyTable", {}, -10, 1},
                                           // Worse than all five: the fifth is replaced all the same.
                                           InsertCase{"WorstReplacesTheFifth", {9, 8, 7, 6, 5}, 0, 5}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(ClubTable, TakingOutMovesTheRestUp) {
  TempDir dir;
  ClubLog club = ClubWithScores({4, 3, 2, 1, 0});
  const ClubLog before = club;
  // The call returns an optional error, so a false result means that the shortened table was
  // written.
  ASSERT_FALSE(TakeOutRecord(club, 2, dir.File("Quarnel.clb")));
  // The record taken out is kept in slot 6, where InsertRecordByScore expects it; the two calls
  // together move a member to a new place.
  EXPECT_EQ(club.table[6], before.table[2]);
  EXPECT_EQ(club.table[1], before.table[1]);
  EXPECT_EQ(club.table[2], before.table[3]);
  EXPECT_EQ(club.table[3], before.table[4]);
  EXPECT_EQ(club.table[4], before.table[5]);
  EXPECT_TRUE(club.table[5].IsEmpty());
  ExpectFileMatches(club, dir.File("Quarnel.clb"));
}

TEST(ClubTable, TakingOutThenInsertingReSortsARecord) {
  TempDir dir;
  ClubLog club = ClubWithScores({4, 3, 2, 1, 0});
  ASSERT_FALSE(TakeOutRecord(club, 5, dir.File("Quarnel.clb")));
  // The score has to change between the two calls, while the record is in slot 6. The rest is then
  // M1 to M4 with 4, 3, 2, 1, so a score of 3 goes in front of M2 and pushes M4 into slot 5.
  club.table[6].generalScore = 3;  // the last member won twice in a row and three more games
  const InsertResult result = InsertRecordByScore(club, dir.File("Quarnel.clb"));
  EXPECT_EQ(result.place, 2);
  EXPECT_EQ(club.table[2].name, "M5");
  EXPECT_EQ(club.table[3].name, "M2");
  EXPECT_EQ(club.table[5].name, "M4");
  ExpectFileMatches(club, dir.File("Quarnel.clb"));
}

TEST(ClubTable, NewPlayerIsAlreadyInTheWorkingSlotAndNothingIsWritten) {
  TempDir dir;
  ClubLog club = ClubWithScores({4, 3});
  club.table[6] = NewPlayerRecord("Newcomer", "pw");
  // Copied after slot 6 is filled, so that the comparison also shows the working record unchanged.
  const ClubLog before = club;
  EXPECT_FALSE(TakeOutRecord(club, 6, dir.File("Quarnel.clb")));
  EXPECT_EQ(club, before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("Quarnel.clb")));
}

// A Top 10 with scores 9, 8, 7, 5, 5, 4, 3, 2, 1, 0 at places 1..10.
ClubLog FullTopTen() {
  ClubLog club;
  // The two scores of 5 at places 4 and 5 let a test tell whether a new 5 goes before or behind
  // its equals. Scores are kept as text, padded to seven characters.
  const int scores[] = {9, 8, 7, 5, 5, 4, 3, 2, 1, 0};
  for (int place = 1; place <= 10; ++place)
    club.champions[place] = ChampionEntry{"C" + std::to_string(place), PadLeft(std::to_string(scores[place - 1]), 7)};
  return club;
}

TEST(ChampionsTable, EqualScoreAtPlaceFourGoesInAtFour) {
  TempDir dir;
  ClubLog club = FullTopTen();
  const ClubLog before = club;
  const TopTenResult result = InsertChampion(club, "Newcomer", 5, dir.File("Quarnel.clb"));
  EXPECT_TRUE(result.in);
  EXPECT_EQ(result.place, 4);
  EXPECT_EQ(result.score, 5);
  EXPECT_FALSE(result.writeError);
  EXPECT_EQ(club.champions[4], (ChampionEntry{"Newcomer", "      5"}));
  for (int place = 1; place <= 3; ++place) EXPECT_EQ(club.champions[place], before.champions[place]);
  // Places 4 to 9 have moved down by one, and the old C10 has dropped out.
  for (int place = 5; place <= 10; ++place) EXPECT_EQ(club.champions[place], before.champions[place - 1]) << place;
  ExpectFileMatches(club, dir.File("Quarnel.clb"));
}

TEST(ChampionsTable, EqualToTheLastOverwritesPlaceTen) {
  TempDir dir;
  ClubLog club = FullTopTen();
  // A score equal to the tenth still qualifies. Nothing stands below place 10, so C10 is replaced
  // and C9 keeps its place.
  const TopTenResult result = InsertChampion(club, "Newcomer", 0, dir.File("Quarnel.clb"));
  EXPECT_TRUE(result.in);
  EXPECT_EQ(result.place, 10);
  EXPECT_EQ(club.champions[10], (ChampionEntry{"Newcomer", "      0"}));
  EXPECT_EQ(club.champions[9].name, "C9");
  ExpectFileMatches(club, dir.File("Quarnel.clb"));
}

TEST(ChampionsTable, ScoreBelowEveryPlaceChangesNothing) {
  TempDir dir;
  ClubLog club = FullTopTen();
  const ClubLog before = club;
  const TopTenResult result = InsertChampion(club, "Newcomer", -1, dir.File("Quarnel.clb"));
  EXPECT_FALSE(result.in);
  // The score is reported back even when it did not qualify, and no file is created for an
  // unchanged table.
  EXPECT_EQ(result.score, -1);
  EXPECT_EQ(club, before);
  EXPECT_FALSE(std::filesystem::exists(dir.File("Quarnel.clb")));
}

TEST(ChampionsTable, FreePlacesTakeAnyScore) {
  TempDir dir;
  ClubLog club;
  club.champions[1] = ChampionEntry{"Best", "      6"};
  const TopTenResult result = InsertChampion(club, "\u041E\u043B\u044F", -10, dir.File("Quarnel.clb"));
  EXPECT_TRUE(result.in);
  // Place 1 holds 6, which beats -10, so the first free place is the second one; a free place
  // ranks below any score.
  EXPECT_EQ(result.place, 2);
  EXPECT_EQ(club.champions[2], (ChampionEntry{"\u041E\u043B\u044F", "    -10"}));
  EXPECT_TRUE(club.champions[3].IsFree());
  ExpectFileMatches(club, dir.File("Quarnel.clb"));
}

TEST(ChampionsTable, FailedWriteIsReportedWithTheFileName) {
  ClubLog club = FullTopTen();
  const TopTenResult result = InsertChampion(club, "Newcomer", 10, "/nonexistent/folder/Quarnel.clb");
  // The place and the write error are separate results: a disk failure does not turn the insertion
  // into a refusal.
  EXPECT_TRUE(result.in);
  EXPECT_EQ(result.place, 1);
  ASSERT_TRUE(result.writeError);
  EXPECT_EQ(result.writeError->path, "/nonexistent/folder/Quarnel.clb");
}

TEST(ChampionsTable, ScoreIsReadFromItsText) {
  EXPECT_EQ((ChampionEntry{"A", "     -4"}).Score(), -4);
  EXPECT_EQ((ChampionEntry{"A", "     12"}).Score(), 12);
  // Score() gives an empty optional unless the whole text, apart from leading blanks, is one
  // number. The filler of a free place, a gap between digits and an empty text all count as no
  // score.
  EXPECT_FALSE((ChampionEntry{"A", "#######"}).Score());
  EXPECT_FALSE((ChampionEntry{"A", "  1 2  "}).Score());
  EXPECT_FALSE((ChampionEntry{"A", ""}).Score());
  EXPECT_TRUE(ChampionEntry{}.IsFree());
}

}  // namespace
