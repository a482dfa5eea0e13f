// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool's PDN commands, run as a separate program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "files/pdn.h"
#include "files/saved_game.h"
#include "temp_dir.h"

namespace {

using namespace quarnel::files;
using quarnel::rules::Board;
using quarnel::rules::kSide2;

// Runs the built command-line program through a shell and checks its exit status, standard output
// and standard error. One test turns a saved position into PDN and reads it back with the library;
// the other imports files of several games. Each test keeps its input files and the captured
// errors in its own temporary folder.
struct CliRun {
  int exit = -1;
  std::string out;
  std::string err;
};

// The exit stays -1 if the pipe can't be opened or the program doesn't exit normally. The shell
// splits args, so paths in it must not contain spaces.
CliRun Cli(const std::string& args, const quarnel::testing::TempDir& dir) {
  CliRun run;
  const std::string errFile = dir.File("stderr.txt");
  const std::string command = std::string(QUARNEL_CLI) + " " + args + " 2>" + errFile;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  // Waits for the program to end, so stderr.txt is complete when read; the next run in the same
  // folder overwrites it.
  const int status = ::pclose(pipe);
  run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = dir.Read("stderr.txt");
  return run;
}

TEST(CliPdn, SavedGameIsPrintedAsAGameFromItsPosition) {
  quarnel::testing::TempDir dir;
  SavedGame saved{Board::Empty(), 1};
  saved.board.at(3, 4) = 4;  // a king of side 2 on side 1's back rank
  saved.board.at(6, 7) = 1;
  saved.board.at(8, 5) = 2;
  ASSERT_FALSE(SaveGame(dir.File("g.orn"), saved));
  const CliRun run = Cli("pdn " + dir.File("g.orn"), dir);
  ASSERT_EQ(run.exit, 0) << run.err;
  // Side 1 moved first, so it plays Black and numbers from row 3; the
  // player (side 2, White) is to move: (3,4) is 1, (6,7) is 15, (8,5) is 22.
  EXPECT_NE(run.out.find("[FEN \"W:WK1,22:B15\"]"), std::string::npos) << run.out;
  const auto read = ReadPdn(run.out, 1);
  ASSERT_FALSE(read.error) << read.error->Message();
  EXPECT_EQ(read.games.at(0).record.start, saved.board);
}

TEST(CliImport, EveryGameIsCheckedAndTheFirstBadOneStops) {
  quarnel::testing::TempDir dir;
  // Game 1 has eight single moves, so Black is to move again. In game 2 the double jump counts as
  // one move and takes 7 and 15, leaving White 6 and 14.
  dir.Write("ok.pdn",
            "[Event \"1\"]\n1. 11-15 23-19 2. 8-11 22-17 3. 4-8 17-13 4. 15-18 24-20 *\n\n"
            "[Event \"2\"]\n[SetUp \"1\"]\n[FEN \"B:W6,7,14,15:B2\"]\n1. 2x11x18 0-1\n");
  const CliRun ok = Cli("import " + dir.File("ok.pdn"), dir);
  EXPECT_EQ(ok.exit, 0) << ok.err;
  EXPECT_EQ(ok.out,
            "1\t8\tB:W13,19,20,21,25,26,27,28,29,30,31,32:B1,2,3,5,6,7,8,9,10,11,12,18\n"
            "2\t1\tW:W6,14:B18\n");

  // In game 2, 22-18 has just filled square 18, so 14-18 is illegal. Game 1 is still printed, game
  // 3 is not.
  dir.Write("bad.pdn", "1. 9-14 *\n[Event \"2\"]\n1. 9-14 22-18 2. 14-18 *\n[Event \"3\"]\n1. 9-13 *\n");
  const CliRun bad = Cli("import " + dir.File("bad.pdn"), dir);
  EXPECT_EQ(bad.exit, 1);
  EXPECT_EQ(bad.out, "1\t1\tW:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,10,11,12,14\n");
  EXPECT_NE(bad.err.find("game 2, move 14-18"), std::string::npos) << bad.err;

  // A file that can't be read gives 1, like a bad game; a missing argument gives 2.
  EXPECT_EQ(Cli("import " + dir.File("none.pdn"), dir).exit, 1);
  EXPECT_EQ(Cli("import", dir).exit, 2);
}

}  // namespace
