// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "files/history_logs.h"
#include "game/computer_opponent.h"
#include "game/game_controller.h"
#include "game_fakes.h"
#include "temp_dir.h"

namespace {

using namespace quarnel;
using game::GameController;

// A club on disk, a controller playing its tournament games, and a way to
// end a game as the player chooses: surrender, or a draw agreed with the
// computer.
struct Club {
  quarnel::testing::TempDir dir;
  quarnel::testing::RecordingView view;
  quarnel::testing::ScriptedComputer search;
  game::ComputerOpponent computer{search, 1};
  quarnel::testing::FakeTime time;
  std::string path = dir.File("Quarnel.clb");
  files::ClubLog log;
  game::ClubTournament club{path, log};
  GameController game{view, computer, time};

  Club() {
    EXPECT_FALSE(files::WriteClubLog(club.Log(), path));
    game.SetClub(&club);
  }

  void Play(game::Mode mode, int result) {
    const auto& r = club.Log().table[game::ModeNumber(mode)];
    game.SetNames(r.name, "Computer");
    game.StartGameMode(mode);
    if (result < 0) {
      view.answers = {1, 1};
      game.Surrender();
    } else {
      view.answers = {1, 1};
      game.Draw();
    }
  }

  // The file on disk holds exactly the club in memory and is sealed.
  void ExpectFileMatches() {
    EXPECT_EQ(files::CheckLog(path, files::LogKind::Club), files::LogCheck::Valid);
    auto read = files::ReadClubLog(path);
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(read->table[1], club.Log().table[1]);
    EXPECT_EQ(read->champions, club.Log().champions);
  }

  int SlotOf(const std::string& name) {
    for (int s = 1; s <= 5; ++s)
      if (club.Log().table[s].name == name) return s;
    return 0;
  }
};

TEST(ClubTournament, ANewPlayersFirstGameEntersTheTable) {
  Club c;
  c.club.EnterNewPlayer("Anna", "123");
  c.Play(game::Mode::NewPlayer, -1);
  EXPECT_EQ(game::SideNumber(c.game.PlayerColour()), 1);  // a new player's first game: the computer opens
  const auto& anna = c.club.Log().table[1];
  EXPECT_EQ(anna.name, "Anna");
  EXPECT_EQ(anna.totalRounds, 1);
  EXPECT_EQ(anna.penalties, 1);
  EXPECT_EQ(anna.generalScore, -1);
  EXPECT_EQ(anna.rating, 1185);
  EXPECT_EQ(anna.computerRating, 1215);
  c.ExpectFileMatches();
}

TEST(ClubTournament, ATenGameCycleMeetsTheTopTenAndStartsAgain) {
  Club c;
  c.club.EnterNewPlayer("Boris", "pw");
  c.Play(game::Mode::NewPlayer, 0);  // game 1: a draw
  ASSERT_EQ(c.SlotOf("Boris"), 1);
  EXPECT_EQ(c.club.Log().table[1].rating, 1200);

  // Games 2..10 alternate the first mover and mix losses and draws.
  for (int g = 2; g <= 10; ++g) {
    const int slot = c.SlotOf("Boris");
    ASSERT_EQ(slot, 1);
    const int before = c.club.Log().table[slot].totalRounds;
    c.Play(game::ModeOf(slot), g % 3 == 0 ? -1 : 0);
    EXPECT_EQ(game::SideNumber(c.game.PlayerColour()), before % 2 == 0 ? 1 : 2) << "game " << g;
    c.ExpectFileMatches();
    if (g < 10) {
      EXPECT_EQ(c.club.Log().table[1].cycleRounds, g);
      EXPECT_TRUE(c.view.top10.empty());
    }
  }
  // Three losses (games 3, 6, 9): the cycle's score is -3, then it resets.
  const auto& boris = c.club.Log().table[1];
  EXPECT_EQ(boris.totalRounds, 10);
  EXPECT_EQ(boris.penalties, 3);
  EXPECT_EQ(boris.draws, 7);
  EXPECT_EQ(boris.generalScore, -3);
  EXPECT_EQ(boris.cycleRounds, 0);
  EXPECT_EQ(boris.cycleScore, 0);
  EXPECT_EQ(boris.CycleScoreText(), "   0");
  ASSERT_EQ(c.view.top10.size(), 1u);
  EXPECT_EQ(c.view.top10[0], (std::array<int, 3>{1, -3, 1}));
  EXPECT_EQ(c.view.sounds.back(), "STop10Y");
  EXPECT_EQ(c.club.Log().champions[1].name, "Boris");
  EXPECT_EQ(c.club.Log().champions[1].Score(), -3);
  c.ExpectFileMatches();

  // The eleventh game starts the next cycle at 1.
  c.Play(game::Mode::Member1, 0);
  EXPECT_EQ(c.club.Log().table[1].cycleRounds, 1);
  EXPECT_EQ(c.club.Log().table[1].totalRounds, 11);
}

TEST(ClubTournament, RatingsOfPlayerAndComputerMoveTogether) {
  Club c;
  c.club.EnterNewPlayer("Vera", "x");
  c.Play(game::Mode::NewPlayer, -1);  // 1185 / 1215
  c.Play(game::Mode::Member1, -1);
  const auto& v = c.club.Log().table[1];
  EXPECT_EQ(v.rating, files::EloUpdate(1185, 1215, 0.0));
  EXPECT_EQ(v.computerRating, files::EloUpdate(1215, 1185, 1.0));
  EXPECT_LT(v.rating, 1185);
  EXPECT_GT(v.computerRating, 1215);
}

TEST(ClubTournament, TheTableStaysOrderedByGeneralScore) {
  Club c;
  for (const char* name : {"A", "B", "C"}) {
    c.club.EnterNewPlayer(name, "p");
    c.Play(game::Mode::NewPlayer, 0);
  }
  // Equal scores: each newcomer goes above the others.
  EXPECT_EQ(c.club.Log().table[1].name, "C");
  EXPECT_EQ(c.club.Log().table[3].name, "A");
  c.Play(game::ModeOf(c.SlotOf("C")), -1);  // C drops below A and B
  EXPECT_EQ(c.club.Log().table[1].name, "B");
  EXPECT_EQ(c.club.Log().table[2].name, "A");
  EXPECT_EQ(c.club.Log().table[3].name, "C");
  c.ExpectFileMatches();
}

TEST(ClubTournament, LeavingATournamentGameCostsThePlayerTheirPlace) {
  Club c;
  c.club.EnterNewPlayer("Dina", "p");
  c.Play(game::Mode::NewPlayer, 0);
  ASSERT_EQ(c.SlotOf("Dina"), 1);
  c.game.SetNames("Dina", "Computer");
  c.game.StartGameMode(game::Mode::Member1);
  c.view.answers = {1};
  c.game.ReturnToMenu();
  EXPECT_EQ(c.view.asked.back(), game::msg::LeaveToMenuScoreLost);
  EXPECT_EQ(c.SlotOf("Dina"), 0);
  EXPECT_TRUE(c.club.Log().table[1].IsEmpty());
  c.ExpectFileMatches();
}

TEST(ClubTournament, ClosingDuringATournamentGameAsksAndRemovesTheRecord) {
  Club c;
  c.club.EnterNewPlayer("Egor", "p");
  c.Play(game::Mode::NewPlayer, 0);
  c.game.StartGameMode(game::Mode::Member1);
  c.view.answers = {1};
  ASSERT_TRUE(c.game.FormCloseQuery());
  EXPECT_EQ(c.view.asked.back(), game::msg::LeaveGameScoreLost);
  c.game.Closing();
  EXPECT_EQ(c.SlotOf("Egor"), 0);
  c.ExpectFileMatches();
}

TEST(ClubTournament, ASingleGameChangesNoTableEntry) {
  Club c;
  c.club.EnterNewPlayer("Fima", "p");
  c.Play(game::Mode::NewPlayer, 0);
  const auto before = c.club.Log();
  c.game.StartGameMode(game::Mode::Single);
  c.view.answers = {1, 1};
  c.game.Surrender();
  EXPECT_EQ(c.club.Log(), before);
}

TEST(ClubTournament, AFailedClubWriteIsReportedWithTheFileName) {
  Club c;
  c.club.EnterNewPlayer("Gleb", "p");
  std::filesystem::remove(c.path);
  std::filesystem::create_directory(c.path);  // a folder where the file should be
  c.Play(game::Mode::NewPlayer, 0);
  ASSERT_FALSE(c.view.failedWrites.empty());
  EXPECT_EQ(c.view.failedWrites[0], c.path);
}

// A game's result is one change of the club file: when it cannot be
// written, the file keeps the whole previous state, the member included.
TEST(ClubTournament, AResultThatCannotBeWrittenLeavesTheFileAsItWas) {
  Club c;
  c.club.EnterNewPlayer("Hana", "p");
  c.Play(game::Mode::NewPlayer, 0);
  ASSERT_EQ(c.SlotOf("Hana"), 1);
  const auto before = files::ReadClubLog(c.path);
  ASSERT_TRUE(before);
  // The temporary file the write goes through cannot be made.
  const std::string temp = c.path + ".tmp" + std::to_string(::getpid());
  std::filesystem::create_directory(temp);
  c.Play(game::Mode::Member1, 1);
  EXPECT_EQ(c.view.failedWrites, std::vector<std::string>{c.path});
  const auto after = files::ReadClubLog(c.path);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->table, before->table);
  EXPECT_EQ(after->table[1].name, "Hana");
  std::filesystem::remove(temp);
}

}  // namespace
