// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "files/saved_game.h"
#include "temp_dir.h"

namespace {

using namespace quarnel::files;
using quarnel::rules::Board;

// Checks how a game is saved to and loaded from its text file: eight rows of eight digits, then a
// line for playerColour, each ended by CR LF. The tests that write files do so in a temporary
// folder of their own, so saving and loading both go through the disk. Exact bytes and round trips
// come first, then input that is untidy but accepted. A table of damaged files follows, which one
// parameterised test loads, expecting an error that carries the path and a telling piece of the
// message.
TEST(SavedGame, StartPositionFileLines) {
  quarnel::testing::TempDir dir;
  ASSERT_FALSE(SaveGame(dir.File("g.orn"), SavedGame{Board::Start(), 2}));
  EXPECT_EQ(dir.Read("g.orn"),
            "01010101\r\n10101010\r\n01010101\r\n00000000\r\n00000000\r\n"
            "20202020\r\n02020202\r\n20202020\r\n2\r\n");
}

TEST(SavedGame, KingsAndFirstMoverRoundTrip) {
  quarnel::testing::TempDir dir;
  SavedGame game{Board::Empty(), 1};
  // Digits 1 to 4 appear once each, on cells whose two indexes have an odd sum, such as 3 + 4; a
  // piece on a light cell would be refused on loading.
  game.board.at(3, 4) = 4;
  game.board.at(10, 9) = 3;
  game.board.at(6, 7) = 1;
  game.board.at(7, 6) = 2;
  ASSERT_FALSE(SaveGame(dir.File("k.orn"), game));
  auto loaded = LoadGame(dir.File("k.orn"));
  ASSERT_TRUE(loaded) << loaded.error().Message();
  EXPECT_EQ(loaded->board, game.board);
  EXPECT_EQ(loaded->playerColour, 1);
}

TEST(SavedGame, LongerLinesAndAnyNinthLineAreAccepted) {
  quarnel::testing::TempDir dir;
  // A row counts only up to its eighth character, so " comment" is dropped. "white" as the ninth
  // line still loads and gives 2, and the tenth line is passed over.
  dir.Write("l.orn",
            "01010101 comment\r\n10101010\r\n01010101\r\n00000000\r\n00000000\r\n"
            "20202020\r\n02020202\r\n20202020\r\nwhite\r\nextra\r\n");
  auto loaded = LoadGame(dir.File("l.orn"));
  ASSERT_TRUE(loaded) << loaded.error().Message();
  EXPECT_EQ(loaded->board, Board::Start());
  EXPECT_EQ(loaded->playerColour, 2);
}

struct Rejection {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  // A plain C string: the content ends at the first NUL, so no case can contain one.
  const char* bytes;
  const char* reason;  // a piece of the message
};

class SavedGameRejections : public ::testing::TestWithParam<Rejection> {};

TEST_P(SavedGameRejections, NameTheFileAndTheFault) {
  quarnel::testing::TempDir dir;
  dir.Write("bad.orn", GetParam().bytes);
  auto loaded = LoadGame(dir.File("bad.orn"));
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().path, dir.File("bad.orn"));
  EXPECT_NE(loaded.error().Message().find(GetParam().reason), std::string::npos) << loaded.error().Message();
}

// HighByte spells its zeros as \x30 because a hex escape would swallow a plain digit after \xC0.
INSTANTIATE_TEST_SUITE_P(
    Files, SavedGameRejections,
    ::testing::Values(
        Rejection{"Empty", "", "0 lines"},
        Rejection{"EightLines",
                  "01010101\r\n10101010\r\n01010101\r\n00000000\r\n00000000\r\n20202020\r\n02020202\r\n20202020\r\n",
                  "8 lines"},
        Rejection{
            "ShortRow",
            "01010101\r\n1010101\r\n01010101\r\n00000000\r\n00000000\r\n20202020\r\n02020202\r\n20202020\r\n2\r\n",
            "line 2 is shorter"},
        Rejection{
            "DigitFive",
            "01010101\r\n10101010\r\n01010101\r\n00000000\r\n00000000\r\n20202050\r\n02020202\r\n20202020\r\n2\r\n",
            "line 6 holds '5'"},
        Rejection{
            "Letter",
            "01010101\r\n10101010\r\n01010101\r\n0000x000\r\n00000000\r\n20202020\r\n02020202\r\n20202020\r\n2\r\n",
            "line 4 holds 'x'"},
        Rejection{"HighByte",
                  "01010101\r\n10101010\r\n01010101\r\n00000000\r\n\xC0\x30\x30\x30\x30\x30\x30\x30\r\n20202020\r\n0202"
                  "0202\r\n20202020\r\n2\r\n",
                  "line 5"},
        Rejection{
            "LightCell",
            "10101010\r\n10101010\r\n01010101\r\n00000000\r\n00000000\r\n20202020\r\n02020202\r\n20202020\r\n2\r\n",
            "light cell"},
        Rejection{"Binary", "\x01\x02\xff\xfe\r\n\r\n", "lines"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(SavedGame, MissingFileIsAnErrorNotACrash) {
  auto loaded = LoadGame("/nonexistent/folder/g.orn");
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().path, "/nonexistent/folder/g.orn");
}

}  // namespace
