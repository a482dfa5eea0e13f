// SPDX-License-Identifier: GPL-3.0-or-later
// The endgame databases: every value agrees with the values one turn later
// under the rules, the file survives a round trip and a damaged one is
// refused, and the timed search uses what they know.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/egdb.h"
#include "engine/strong_search.h"
#include "rules/picture.h"
#include "rules/play.h"
#include "temp_dir.h"

namespace {

using namespace quarnel;
namespace egdb = engine::egdb;
using egdb::Wdl;

// Built once for the whole program: three pieces take a fraction of a second.
const egdb::Database& Small() {
  // The static lives until the program ends, so a plain pointer to it, as the search test below
  // hands over, stays valid.
  static const auto db = egdb::Database::Build(3);
  return *db;
}

// Random positions of `pieces` pieces, both sides present, no man on its
// crowning row, with a random side to move.
std::vector<std::pair<rules::Board, int>> RandomSmallPositions(int count, int pieces, unsigned seed) {
  // The sequence of this generator is fixed by the standard, so a seed gives the same numbers on
  // every run and a failing position can be found again.
  std::mt19937 rng(seed);
  std::vector<std::pair<rules::Board, int>> out;
  while (static_cast<int>(out.size()) < count) {
    rules::Board b = rules::Board::Empty();
    bool side1 = false, side2 = false;
    for (int placed = 0; placed < pieces;) {
      // The playing cells have rows and columns 3 to 10 of the board array: a remainder of 0 gives
      // 3, a remainder of 7 gives 10.
      const int r = 3 + static_cast<int>(rng() % 8), c = 3 + static_cast<int>(rng() % 8);
      if (!rules::IsDarkCell(r, c) || b.at(r, c) != rules::Empty) continue;
      // Codes run from 1 to 4, odd ones for side 1 and even ones for side 2. A refused cell or man
      // is drawn again without counting, so the board ends with exactly the pieces asked for.
      int code = 1 + static_cast<int>(rng() % 4);
      if ((code == rules::Man1 && r == 10) || (code == rules::Man2 && r == 3)) continue;
      b.at(r, c) = static_cast<std::uint8_t>(code);
      (code % 2 ? side1 : side2) = true;
      ++placed;
    }
    // A board with one side missing is dropped and the outer loop draws another; the same position
    // may come up twice.
    if (side1 && side2) out.emplace_back(b, 1 + static_cast<int>(rng() % 2));
  }
  return out;
}

// The value by the rules: whole turns one leg at a time, then the
// database's value of each position reached.
Wdl ValueOneTurnLater(const egdb::Database& db, const rules::Position& pos) {
  bool any = false, drawn = false, won = false;
  // A lambda cannot name itself, so it is passed to itself as the first argument to recurse.
  auto walk = [&](auto& self, const rules::Position& p) -> void {
    rules::ForEachLeg(p.board, p.movable, p.sideToMove, [&](int, const rules::Move& m) {
      rules::Position next = p;
      // Legs are played on a copy, so the next leg from this position starts from the same board.
      // While PlayLeg returns false the turn goes on, and the walk follows it from the new
      // position; a capture of several pieces thus counts once, at its end.
      if (!rules::PlayLeg(next, m)) {
        self(self, next);
        return true;
      }
      any = true;
      const auto bits = engine::FromBoard(next.board);
      // The side to move has changed by now: if it has no pieces left, the mover has won, and the
      // database is not asked.
      if (!bits.Pieces(next.sideToMove)) {
        won = true;
        return true;
      }
      // The stored value is from the view of the side now to move, so its loss is the mover's win.
      // A missing answer fails the test and counts as neither a win nor a draw.
      const auto v = db.Probe(bits, next.sideToMove);
      EXPECT_TRUE(v.has_value());
      if (v == Wdl::Loss) won = true;
      if (v == Wdl::Draw) drawn = true;
      return true;
    });
  };
  walk(walk, pos);
  // The mover takes the best result. Replies worth win, draw and win to the opponent make a draw;
  // win and win make a loss. A side with no turn to play leaves all three flags false and loses
  // too.
  if (won) return Wdl::Win;
  if (!any || !drawn) return Wdl::Loss;
  return Wdl::Draw;
}

TEST(EndgameDatabase, EveryValueIsTheBestOfTheValuesOneTurnLater) {
  int wins = 0, losses = 0, draws = 0;
  for (const auto& [board, side] : RandomSmallPositions(4000, 3, 5)) {
    const rules::Position pos = rules::Position::At(board, side);
    const auto stored = Small().Probe(engine::FromBoard(board), side);
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(*stored, ValueOneTurnLater(Small(), pos)) << rules::PictureOf(board) << "side " << side;
    (*stored == Wdl::Win ? wins : *stored == Wdl::Loss ? losses : draws)++;
  }
  // The sample holds all three results.
  EXPECT_GT(wins, 100);
  // Without enough of each result, a fault in one kind of value could pass unseen.
  EXPECT_GT(losses, 100);
  EXPECT_GT(draws, 100);
}

TEST(EndgameDatabase, KnowsTheClassicEndings) {
  struct Case {
    const char* name;
    std::array<const char*, 8> rows;
    int side;
    Wdl value;
  };
  // Values are for the side to move, which is why the same picture is a loss for side 2 and a win
  // for side 1. X is a king of side 1, O a king of side 2.
  const Case cases[] = {
      // Two kings against one win, whoever moves, when nothing hangs.
      {"two kings against one",
       {"........", "........", "...X....", "....X...", "........", "........", "........", "....O..."},
       2,
       Wdl::Loss},
      {"two kings against one, the stronger to move",
       {"........", "........", "...X....", "....X...", "........", "........", "........", "....O..."},
       1,
       Wdl::Win},
      // A lone king against a lone king far apart is a draw.
      {"king against king",
       {".X......", "........", "........", "........", "........", "........", "........", "......O."},
       1,
       Wdl::Draw},
  };
  for (const auto& c : cases) {
    const auto board = rules::BoardFromPicture(c.rows);
    ASSERT_TRUE(board) << c.name;
    EXPECT_EQ(Small().Probe(engine::FromBoard(*board), c.side), c.value) << c.name;
  }
  // More pieces than it holds: no answer.
  EXPECT_FALSE(Small().Probe(engine::FromBoard(rules::Board::Start()), 1));
}

TEST(EndgameDatabase, TheFileRoundTripsAndADamagedOneIsRefused) {
  quarnel::testing::TempDir dir;
  const std::string path = dir.File(egdb::FileName(3));
  std::string error;
  ASSERT_TRUE(Small().Save(path, error)) << error;
  const auto loaded = egdb::Database::Load(path, error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->Bytes(), Small().Bytes());
  // Equal bytes do not show that the loaded copy finds its values, so it is probed as well, on
  // positions from another seed.
  for (const auto& [board, side] : RandomSmallPositions(500, 3, 9))
    EXPECT_EQ(loaded->Probe(engine::FromBoard(board), side), Small().Probe(engine::FromBoard(board), side));

  const std::string good = Small().Bytes();
  struct Damage {
    const char* name;
    std::string bytes;
  };
  std::string flipped = good;
  // One bit changes and the length stays the same, so a check of the size alone would let this one
  // through.
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x20);
  std::string pieces = good;
  pieces[8] = 9;
  const Damage damages[] = {
      {"empty", ""},
      {"another file", "PK\3\4 a zip file"},
      {"cut in the header", good.substr(0, 20)},
      {"cut in the data", good.substr(0, good.size() - 10)},
      {"a byte changed", flipped},
      {"an unknown number of pieces", pieces},
      {"something after the end", good + "x"},
  };
  for (const auto& d : damages) {
    EXPECT_FALSE(egdb::Database::FromBytes(d.bytes, error)) << d.name;
    EXPECT_FALSE(error.empty()) << d.name;
  }
  EXPECT_FALSE(egdb::Database::Load(dir.File("missing.qdb"), error));
}

TEST(EndgameDatabase, TheTimedSearchPlaysAWonEndingAsWonAtOnce) {
  // This is the board of the classic endings above with the stronger side to move, which the
  // database holds as a win.
  const auto board = rules::BoardFromPicture(
      {"........", "........", "...X....", "....X...", "........", "........", "........", "....O..."});
  engine::strong::Searcher searcher(16);
  searcher.SetDatabase(&Small());
  engine::strong::Request r;
  r.position = engine::FromBoard(*board);
  r.side = 1;
  // The request carries the movable pieces and the duty to capture beside the board, so they are
  // worked out for the same side.
  const auto m = engine::Movable(r.position, 1);
  r.movable = m.pieces;
  r.captureDue = m.captureDue;
  r.maxDepth = 2;
  const auto found = searcher.Run(r);
  EXPECT_GE(found.score, engine::strong::kKnownWin) << "the database's win, seen two plies deep";
}

// The shared database as it was before a test that publishes one, restored
// after it so that the other tests see what they expect.
class SharedDatabaseKept {
 public:
  // The old pointer is copied before the slot is cleared; the copy keeps that database alive
  // meanwhile.
  SharedDatabaseKept() : m_kept(egdb::Shared()) { egdb::SetShared(nullptr); }
  // A failed ASSERT returns from the test early, and the destructor still puts the old database
  // back.
  ~SharedDatabaseKept() { egdb::SetShared(m_kept); }

 private:
  std::shared_ptr<const egdb::Database> m_kept;
};

TEST(EndgameBuilder, SolvesInTheBackgroundWritesTheFileAndAFollowingStartReadsIt) {
  // Declared before the builders, it is destroyed after them, so the old database is restored
  // last.
  const SharedDatabaseKept kept;
  quarnel::testing::TempDir dir;
  const std::string folder = (dir.path() / "endgames" / "nested").string();  // made by the builder
  {
    egdb::Builder builder(folder, 3);
    EXPECT_EQ(builder.CurrentState(), egdb::Builder::State::Idle);
    builder.Start();
    ASSERT_TRUE(builder.WaitUntilDone(std::chrono::seconds(60)));
    EXPECT_EQ(builder.CurrentState(), egdb::Builder::State::Ready) << builder.Error();
    EXPECT_TRUE(builder.Built());
    EXPECT_EQ(builder.Progress(), 100);
    ASSERT_TRUE(egdb::Shared());
    EXPECT_EQ(egdb::Shared()->Bytes(), Small().Bytes());
  }
  std::string error;
  const auto onDisk = egdb::Database::Load(dir.File("endgames/nested/" + egdb::FileName(3)), error);
  ASSERT_TRUE(onDisk) << error;
  EXPECT_EQ(onDisk->Bytes(), Small().Bytes());

  // With the first builder's database still shared, the second could be ready without touching the
  // file, and Built() would be false for the wrong reason.
  egdb::SetShared(nullptr);
  egdb::Builder again(folder, 3);
  again.Start();
  ASSERT_TRUE(again.WaitUntilDone(std::chrono::seconds(60)));
  EXPECT_EQ(again.CurrentState(), egdb::Builder::State::Ready);
  EXPECT_FALSE(again.Built()) << "read, not solved again";
  ASSERT_TRUE(egdb::Shared());
  EXPECT_EQ(egdb::Shared()->MaxPieces(), 3);
}

TEST(EndgameBuilder, ADamagedFileIsSolvedAgainAndReplaced) {
  const SharedDatabaseKept kept;
  quarnel::testing::TempDir dir;
  const std::string path = dir.File(egdb::FileName(3));
  const std::string good = Small().Bytes();
  for (const std::string& bad : {good.substr(0, good.size() / 2), std::string("QEGDB1\r\n garbage")}) {
    {
      // The inner block closes the stream, so the bytes are written out before the builder looks.
      // Truncating removes the good file left by the round before.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << bad;
    }
    // The first round publishes a database; left in place, it would spare the second round the
    // solving this test asks for.
    egdb::SetShared(nullptr);
    egdb::Builder builder(dir.path().string(), 3);
    builder.Start();
    ASSERT_TRUE(builder.WaitUntilDone(std::chrono::seconds(60)));
    EXPECT_EQ(builder.CurrentState(), egdb::Builder::State::Ready) << builder.Error();
    EXPECT_TRUE(builder.Built());
    std::string error;
    const auto replaced = egdb::Database::Load(path, error);
    ASSERT_TRUE(replaced) << error;
    EXPECT_EQ(replaced->Bytes(), good);
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  }
}

// Five pieces take minutes: a stop must end the work at once, leave no file
// and publish nothing.
TEST(EndgameBuilder, ADatabaseInUseThatKnowsAsMuchIsNotSolvedAgain) {
  const SharedDatabaseKept kept;
  // Small() lends only a reference, while the shared slot needs a database it can own, so another
  // is built.
  egdb::SetShared(egdb::Database::Build(3));
  quarnel::testing::TempDir dir;
  egdb::Builder builder(dir.path().string(), 3);
  builder.Start();
  ASSERT_TRUE(builder.WaitUntilDone(std::chrono::seconds(60)));
  EXPECT_EQ(builder.CurrentState(), egdb::Builder::State::Ready);
  EXPECT_FALSE(builder.Built());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(EndgameBuilder, AStopEndsALongBuildAtOnceAndLeavesNothing) {
  const SharedDatabaseKept kept;
  quarnel::testing::TempDir dir;
  egdb::Builder builder(dir.path().string(), 5);
  builder.Start();
  // False means the time ran out first, so the stop below meets a build still under way.
  EXPECT_FALSE(builder.WaitUntilDone(std::chrono::milliseconds(50)));
  EXPECT_EQ(builder.CurrentState(), egdb::Builder::State::Working);
  builder.Stop();
  EXPECT_NE(builder.CurrentState(), egdb::Builder::State::Ready);
  // The slot was emptied at the start of the test, so anything in it now would have come from the
  // stopped builder.
  EXPECT_FALSE(egdb::Shared());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
