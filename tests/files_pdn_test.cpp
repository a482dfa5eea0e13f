// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "files/pdn.h"
#include "temp_dir.h"

namespace {

using namespace quarnel::files;
using quarnel::rules::Board;
using quarnel::rules::GameRecord;
using quarnel::rules::kSide1;
using quarnel::rules::kSide2;
using quarnel::rules::Position;
using quarnel::rules::Turn;

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

// The final position of the only game of `text`, as a FEN.
std::string FinalFen(const std::string& text, int blackSide) {
  // Failures come back as text in place of a FEN, so a comparison in the calling test fails and
  // prints the reason.
  const auto read = ReadPdn(text, blackSide);
  if (read.error) return "error: " + read.error->Message();
  if (read.games.size() != 1) return "games: " + std::to_string(read.games.size());
  const auto& rec = read.games[0].record;
  std::size_t played = 0;
  const Position end = PositionAfter(rec, rec.turns.size(), &played);
  // PositionAfter reports how many turns it could play; a smaller number than the record holds
  // would mean that the position belongs to an earlier point of the game.
  EXPECT_EQ(played, rec.turns.size());
  return PdnFen(end.board, end.sideToMove, blackSide);
}

constexpr const char* kAllBlack = "1,2,3,4,5,6,7,8,9,10,11,12";
constexpr const char* kAllWhite = "21,22,23,24,25,26,27,28,29,30,31,32";

TEST(PdnSquares, StartPositionIsBlackOnOneToTwelveWhichEverSidePlaysBlack) {
  // The FEN gives the side to move, then White's squares, then Black's, in rising order. The text
  // must be the same for both seats because numbers are counted from Black's side, not from fixed
  // rows.
  for (int black : {kSide1, kSide2})
    EXPECT_EQ(PdnFen(Board::Start(), black, black), std::string("B:W") + kAllWhite + ":B" + kAllBlack) << black;
}

TEST(PdnSquares, EveryDarkCellHasItsOwnNumberAndMapsBack) {
  for (int black : {kSide1, kSide2}) {
    // Index 0 stays unused so that square numbers 1 to 32 can index the counters directly.
    std::vector<int> seen(33, 0);
    for (int r = 3; r <= 10; ++r)
      for (int c = 3; c <= 10; ++c) {
        const int sq = PdnSquare(r, c, black);
        // Playable cells have rows and columns 3 to 10; those with an even sum are light and have
        // no number, which PdnSquare reports as 0.
        if ((r + c) % 2 == 0) {
          EXPECT_EQ(sq, 0);
          continue;
        }
        // These two checks must stop the test, since sq is used as an index on the next step.
        ASSERT_GE(sq, 1);
        ASSERT_LE(sq, 32);
        ++seen[sq];
        int rr = 0, cc = 0;
        ASSERT_TRUE(PdnCell(sq, black, rr, cc));
        EXPECT_EQ(rr, r);
        EXPECT_EQ(cc, c);
      }
    // Every number hit exactly once, together with the way back through PdnCell, shows that
    // numbers and dark cells pair off one to one.
    for (int sq = 1; sq <= 32; ++sq) EXPECT_EQ(seen[sq], 1) << sq;
  }
  // The single corners: 4 on Black's back rank, 29 on White's, each the
  // dark cell in a corner of the board.
  int r = 0, c = 0;
  PdnCell(4, kSide2, r, c);
  // Row and column are packed into one number: 1003 is row 10, column 3, and 310 is row 3, column
  // 10. Changing Black's side turns the board by half, so square 4 moves from the first cell to
  // the second.
  EXPECT_EQ(r * 100 + c, 1003);
  PdnCell(29, kSide2, r, c);
  EXPECT_EQ(r * 100 + c, 310);
  PdnCell(4, kSide1, r, c);
  EXPECT_EQ(r * 100 + c, 310);
}

// Published openings and short games, their final positions worked out by
// hand from the square numbers.
struct HandGame {
  const char* name;
  const char* text;
  // Expected position in the exact form PdnFen writes: side to move, White, Black, with K before a
  // king's square.
  const char* fen;
};

// In "exchange", 15x22 takes the man on 18 and 25x18 takes the one on 22, leaving eleven men a
// side. In the double jumps both routes run from 2 to 18: through 9 they take 6 and 14, through 11
// they take 7 and 15, so the men left show which path was followed. The last entry pairs the tag
// 1-0 with the ending 2-0, which must count as the same result.
const HandGame kHandGames[] = {
    {"Old Fourteenth", "[Event \"Old Fourteenth\"]\n1. 11-15 23-19 2. 8-11 22-17 3. 4-8 17-13 4. 15-18 24-20 *\n",
     "B:W13,19,20,21,25,26,27,28,29,30,31,32:B1,2,3,5,6,7,8,9,10,11,12,18"},
    {"exchange", "1. 11-15 22-18 2. 15x22 25x18 *", "B:W18,21,23,24,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,12"},
    {"two-way double jump, full path", "[SetUp \"1\"]\n[FEN \"B:W6,7,14,15:B2\"]\n1. 2x9x18 *", "W:W7,15:B18"},
    {"two-way double jump, other path", "[SetUp \"1\"]\n[FEN \"B:W6,7,14,15:B2\"]\n1. 2x11x18 *", "W:W6,14:B18"},
    {"shortened capture with one path", "[SetUp \"1\"]\n[FEN \"B:W10,19:B6\"]\n1. 6x24 {only one way there} *",
     "W:W:B24"},
    {"white to move, comments, variations, marks and NAGs",
     "[SetUp \"1\"]\n[FEN \"W:W21-24,K30:B9,K10\"]\n; a line comment\n"
     "1... 24-20! (1... 23-19 2. 10-15 (2. 9-14) {x} ) 2. 10-15?! $1 22-18 3. 15x22 21-17 *",
     "B:W17,20,23,K30:B9,K22"},
    {"older result", "[Result \"1-0\"]\n1. 9-14 23-19 2-0",
     "B:W19,21,22,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,10,11,12,14"},
};

TEST(PdnRead, HandWrittenGamesReachTheirPositions) {
  for (const auto& g : kHandGames) EXPECT_EQ(FinalFen(g.text, kSide2), g.fen) << g.name;
  // The numbering does not depend on which side of the board Black sits.
  for (const auto& g : kHandGames) EXPECT_EQ(FinalFen(g.text, kSide1), g.fen) << g.name;
}

TEST(PdnRead, ShortCaptureTakesThePathTheRulesForce) {
  // From 6 the man jumps 10 to 15, then must go on over 19 to 24.
  const auto read = ReadPdn("[SetUp \"1\"]\n[FEN \"B:W10,19:B6\"]\n1. 6x24 *", kSide2);
  ASSERT_FALSE(read.error) << read.error->Message();
  ASSERT_EQ(read.games[0].record.turns.size(), 1u);
  // The record holds the full path although the text named just its ends, so writing the turn
  // gives the landing square 15 as well.
  EXPECT_EQ(PdnMoveText(read.games[0].record.turns[0], kSide2), "6x15x24");
}

TEST(PdnRead, SeveralGamesWithTheirTags) {
  const auto read = ReadPdn(
      "[Event \"A\"]\n[Black \"Ann \\\"the\\\" Bee\"]\n[Result \"0-1\"]\n1. 11-15 0-1\n\n"
      "[Event \"B\"]\n[Result \"1/2-1/2\"]\n1. 9-13 1-1\n",
      kSide2);
  ASSERT_FALSE(read.error) << read.error->Message();
  // The tag section after the first result opens a second game, and its tags do not mix with those
  // of the first.
  ASSERT_EQ(read.games.size(), 2u);
  EXPECT_EQ(read.games[0].Tag("Event"), "A");
  EXPECT_EQ(read.games[0].Tag("Black"), "Ann \"the\" Bee");
  // White's score stands first, so 0-1 is a win for Black even though Black moves first.
  EXPECT_EQ(read.games[0].outcome, PdnOutcome::BlackWins);
  // The ending 1-1 is accepted as the older form of 1/2-1/2 and agrees with the tag.
  EXPECT_EQ(read.games[1].outcome, PdnOutcome::Draw);
  EXPECT_EQ(read.games[1].record.turns.size(), 1u);
}

struct BadCase {
  const char* name;
  const char* text;
  PdnFault fault;
  // Counted from 1; 0 means that the text held no game at all.
  int game;
  // The offending token as it was written, or empty when the fault is not tied to a move.
  const char* move;
};

// Several cases depend on the position. After 11-15 22-18 the man on 15 can jump 18 to the empty
// 22, so the quiet 9-13 is illegal. 2x18 fits both routes of the double jump and is refused rather
// than guessed. The range 21-32 plus 20 makes thirteen white men. White crowns on squares 1 to 4,
// so a plain man on 1 cannot stand there.
const BadCase kBadCases[] = {
    {"tag without quotes", "[Event A]\n1. 11-15 *", PdnFault::BadTag, 1, ""},
    {"tag not closed", "[Event \"A\"\n1. 11-15 *", PdnFault::BadTag, 1, ""},
    {"tag given twice", "[Event \"A\"]\n[Event \"B\"]\n1. 11-15 *", PdnFault::BadTag, 1, ""},
    {"unknown result tag", "[Result \"3-0\"]\n1. 11-15 *", PdnFault::BadTag, 1, ""},
    {"other game type", "[GameType \"20\"]\n1. 32-28 *", PdnFault::WrongGameType, 1, ""},
    {"man moving back", "1. 11-15 23-19 2. 15-11 *", PdnFault::IllegalMove, 1, "15-11"},
    {"step when a capture is due", "1. 11-15 22-18 2. 9-13 *", PdnFault::IllegalMove, 1, "9-13"},
    {"white moves first", "1. 22-18 *", PdnFault::IllegalMove, 1, "22-18"},
    {"square out of range", "1. 11-35 *", PdnFault::UnreadableMove, 1, "11-35"},
    {"not a move", "1. e3-d4 *", PdnFault::UnreadableMove, 1, "e3-d4"},
    {"ambiguous capture", "[SetUp \"1\"]\n[FEN \"B:W6,7,14,15:B2\"]\n1. 2x18 *", PdnFault::AmbiguousMove, 1, "2x18"},
    {"move after the result", "[Event \"A\"]\n1. 11-15 *\n23-19\n", PdnFault::MoveAfterResult, 1, "23-19"},
    {"second game bad", "1. 11-15 *\n[Event \"B\"]\n1. 11-14 *", PdnFault::IllegalMove, 2, "11-14"},
    {"no result", "1. 11-15 23-19", PdnFault::NoResult, 1, ""},
    {"tags after moves without result", "1. 11-15\n[Event \"B\"]\n1. 9-13 *", PdnFault::NoResult, 1, ""},
    {"result differs from its tag", "[Result \"1-0\"]\n1. 11-15 0-1", PdnFault::ResultMismatch, 1, ""},
    {"comment never closed", "1. 11-15 {left open *", PdnFault::Unclosed, 1, ""},
    {"variation never closed", "1. 11-15 (1. 9-13 *", PdnFault::Unclosed, 1, ""},
    {"FEN with 13 men a side", "[SetUp \"1\"]\n[FEN \"B:W21-32,20:B1-12\"]\n*", PdnFault::BadFen, 1, ""},
    {"FEN with a square twice", "[SetUp \"1\"]\n[FEN \"B:W21,22:B21\"]\n*", PdnFault::BadFen, 1, ""},
    {"FEN with an uncrowned man on its last row", "[FEN \"W:W1:B20\"]\n*", PdnFault::BadFen, 1, ""},
    {"FEN without a colour", "[FEN \"B:W21\"]\n*", PdnFault::BadFen, 1, ""},
    {"set-up without a FEN", "[SetUp \"1\"]\n1. 11-15 *", PdnFault::BadFen, 1, ""},
    {"empty text", "  \n; only a comment\n", PdnFault::NoGame, 0, ""},
    {"stray bracket", "1. 11-15 ) *", PdnFault::UnreadableMove, 1, ")"},
};

TEST(PdnRead, MalformedTextsAreRefusedWithGameAndMove) {
  for (const auto& b : kBadCases) {
    const auto read = ReadPdn(b.text, kSide2);
    // Stops at the first text that is wrongly accepted, because the checks below read through the
    // error.
    ASSERT_TRUE(read.error) << b.name;
    EXPECT_EQ(read.error->fault, b.fault) << b.name << ": " << read.error->Message();
    EXPECT_EQ(read.error->game, b.game) << b.name;
    EXPECT_EQ(read.error->move, b.move) << b.name;
    const std::string message = read.error->Message();
    // The message has to name the game and the move too, so the user can find the place; cases
    // without them skip that check.
    if (b.game > 0) {
      EXPECT_NE(message.find("game " + std::to_string(b.game)), std::string::npos) << message;
    }
    if (*b.move) {
      EXPECT_NE(message.find(b.move), std::string::npos) << message;
    }
  }
}

TEST(PdnRead, GamesBeforeAFaultAreKept) {
  const auto read = ReadPdn("1. 11-15 *\n[Event \"B\"]\n1. 11-14 *", kSide2);
  ASSERT_TRUE(read.error);
  // An error does not empty the list: the finished first game stays and the faulty second is left
  // out. Callers must therefore test the error, not whether games were returned.
  ASSERT_EQ(read.games.size(), 1u);
  EXPECT_EQ(read.games[0].record.turns.size(), 1u);
}

TEST(PdnWrite, HandGameIsWrittenWithNumbersAndResult) {
  const auto read = ReadPdn(kHandGames[0].text, kSide2);
  ASSERT_FALSE(read.error);
  PdnGame game = read.games[0];
  // Date is appended after Event but comes out third, since the standard tags are written in a
  // fixed order with "?" for those that are absent.
  game.tags.emplace_back("Date", "2026.12.16");
  // The text that was read ended in *, so the expected 1/2-1/2 shows that both the Result tag and
  // the ending come from outcome.
  game.outcome = PdnOutcome::Draw;
  EXPECT_EQ(Joined(PdnLines(game)),
            "[Event \"Old Fourteenth\"]\n[Site \"?\"]\n[Date \"2026.12.16\"]\n[Round \"?\"]\n[Black \"?\"]\n"
            "[White \"?\"]\n[Result \"1/2-1/2\"]\n[GameType \"21\"]\n\n"
            "1. 11-15 23-19 2. 8-11 22-17 3. 4-8 17-13 4. 15-18 24-20 1/2-1/2\n");
}

TEST(PdnWrite, SetUpGameStartingWithWhite) {
  const auto read = ReadPdn(kHandGames[5].text, kSide1);
  ASSERT_FALSE(read.error) << read.error->Message();
  const std::string text = Joined(PdnLines(read.games[0]));
  // The range 21-24 is written out square by square. Comments, variations and marks are gone from
  // the moves, and the opening 1... shows that White starts.
  EXPECT_NE(text.find("[SetUp \"1\"]\n[FEN \"W:W21,22,23,24,K30:B9,K10\"]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n1... 24-20 2. 10-15 22-18 3. 15x22 21-17 *\n"), std::string::npos) << text;
}

// Plays a game of random whole turns: captures, multi-jumps and kings come
// up on their own in a few hundred turns.
GameRecord RandomGame(unsigned seed, int firstMover, PdnOutcome& outcome) {
  // The generator's sequence is fixed by the C++ standard and is reduced with a plain remainder,
  // not a library distribution whose results may differ between platforms, so a failing seed can
  // be replayed.
  std::mt19937 rng(seed);
  GameRecord rec;
  rec.firstMover = rec.startSide = firstMover;
  Position pos = rec.StartPosition();
  // Half the games are cut short as unfinished or agreed drawn.
  const int length = seed % 4 < 2 ? 300 : 20 + static_cast<int>(seed);
  for (int n = 0; n < length; ++n) {
    const auto turns = AllTurns(pos);
    if (turns.empty()) {
      // The side to move has lost.
      outcome = pos.sideToMove == firstMover ? PdnOutcome::WhiteWins : PdnOutcome::BlackWins;
      return rec;
    }
    const Turn& t = turns[rng() % turns.size()];
    EXPECT_TRUE(PlayTurn(pos, t));
    rec.turns.push_back(t);
  }
  // Reached when the turns run out with play still possible: remainder 2 is recorded as a draw,
  // anything else as unfinished.
  outcome = seed % 4 == 2 ? PdnOutcome::Draw : PdnOutcome::Unknown;
  return rec;
}

TEST(PdnRoundTrip, PlayedGamesReadBackTurnForTurn) {
  bool sawMultiJump = false, sawKing = false;
  std::set<PdnOutcome> outcomes;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // Alternating Black's side sends both board orientations through the writer and the reader.
    const int black = seed % 2 ? kSide2 : kSide1;
    PdnGame game;
    game.record = RandomGame(seed, black, game.outcome);
    // Annotator lies outside the standard tags and must survive the trip as well.
    game.tags = {{"Event", "Test"}, {"Black", "Анна"}, {"White", "Computer"}, {"Annotator", "x"}};
    outcomes.insert(game.outcome);
    Position pos = game.record.StartPosition();
    for (const auto& t : game.record.turns) {
      sawMultiJump |= t.legs.size() > 1;
      PlayTurn(pos, t);
      // Cell values 3 and 4 are counted as kings; the board is searched after every turn so that a
      // king captured later is still noticed.
      for (int r = 3; r <= 10; ++r)
        for (int c = 3; c <= 10; ++c) sawKing |= pos.board.at(r, c) >= 3 && pos.board.at(r, c) <= 4;
    }
    const auto read = ReadPdn(Joined(PdnLines(game)), black);
    ASSERT_FALSE(read.error) << seed << ": " << read.error->Message();
    ASSERT_EQ(read.games.size(), 1u);
    // Compares whole records, so a capture read back along another path would fail even if it
    // ended on the same square.
    EXPECT_EQ(read.games[0].record, game.record) << seed;
    EXPECT_EQ(read.games[0].outcome, game.outcome) << seed;
    EXPECT_EQ(read.games[0].Tag("Black"), "Анна");
    EXPECT_EQ(read.games[0].Tag("Annotator"), "x");
  }
  // These last checks guard the test itself: without a multi-jump, a king and all four outcomes
  // among the forty games, the round trip would pass while leaving those cases untried.
  EXPECT_TRUE(sawMultiJump);
  EXPECT_TRUE(sawKing);
  EXPECT_EQ(outcomes.size(), 4u);
}

TEST(PdnRoundTrip, FileIsWrittenAndReadThroughTheDisk) {
  quarnel::testing::TempDir dir;
  PdnGame game;
  game.record = RandomGame(7, kSide2, game.outcome);
  game.tags = {{"Black", "Иван"}};
  ASSERT_FALSE(SavePdn(dir.File("g.pdn"), game));
  const std::string bytes = dir.Read("g.pdn");
  // On disk the lines end in CRLF, while the texts in the other tests use a bare newline; the
  // reader has to take both.
  EXPECT_NE(bytes.find("\r\n"), std::string::npos);
  const auto read = LoadPdn(dir.File("g.pdn"), kSide2);
  ASSERT_FALSE(read.error) << read.error->Message();
  EXPECT_EQ(read.games[0].record, game.record);
  EXPECT_EQ(read.games[0].Tag("Black"), "Иван");
  // A UTF-8 file from elsewhere keeps its names too.
  dir.Write("u.pdn", "[Black \"Иван\"]\n1. 11-15 *\n");
  // Using at(0) makes an empty result throw, which fails the test instead of reading past the
  // list.
  EXPECT_EQ(LoadPdn(dir.File("u.pdn"), kSide2).games.at(0).Tag("Black"), "Иван");
  // A file that cannot be opened is reported through the same error field as a malformed text,
  // with its own fault value.
  EXPECT_EQ(LoadPdn(dir.File("missing.pdn"), kSide2).error->fault, PdnFault::File);
}

}  // namespace
