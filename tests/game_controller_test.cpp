// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/game_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "board_text.h"
#include "game/computer_opponent.h"
#include "game_fakes.h"

namespace {

using namespace quarnel;
using game::GameController;
using quarnel::testing::BoardFromRows;
using quarnel::testing::FakeTime;
using quarnel::testing::RecordingView;
using quarnel::testing::ScriptedComputer;

struct Fixture {
  RecordingView view;
  ScriptedComputer scripted;
  game::ImmediateComputer engine;
  FakeTime time;
  game::ComputerOpponent computer;
  GameController game;
  explicit Fixture(bool useEngine = false)
      : computer(useEngine ? static_cast<game::ComputerPlayer&>(engine) : scripted, 1), game(view, computer, time) {}
};

TEST(GameController, PlayerFirstSingleGameStartsWithThePlayersMap) {
  Fixture f;
  f.game.Options().firstCourse = game::Side::Player;
  f.game.StartGameMode(game::Mode::Single);
  EXPECT_TRUE(f.game.GameActive());
  EXPECT_EQ(f.game.SideToMove(), game::Side::Player);
  EXPECT_EQ(f.game.PlayerColour(), game::Side::Player);
  EXPECT_EQ(f.game.Movable(), rules::FindMovable(2, rules::Board::Start()));
  EXPECT_EQ(f.game.MoveList().lines[2], "You/Computer");
  EXPECT_EQ(f.game.ClocksText(), "0:00:00 : 0:00:00");
  EXPECT_TRUE(f.view.commands.surrender);
  EXPECT_FALSE(f.view.commands.draw);
  EXPECT_TRUE(f.view.commands.load);
  EXPECT_FALSE(f.view.commands.startGames);
  // The tick does nothing on the player's turn.
  f.game.OpponentTick();
  EXPECT_TRUE(f.scripted.requests.empty());

  // The player's first turn is not charged; the computer's clock starts.
  EXPECT_TRUE(f.game.CanPick(8, 3));
  EXPECT_FALSE(f.game.CanPick(9, 4));  // not marked
  f.time.Advance(30);
  EXPECT_EQ(f.game.DropPiece(8, 3, 7, 4), GameController::Drop::TurnOver);
  EXPECT_EQ(f.game.ClocksText(), "0:00:00 : 0:00:00");
  EXPECT_EQ(f.game.SideToMove(), game::Side::Opponent);
  EXPECT_EQ(f.game.LastMover(), game::Side::Player);
  EXPECT_EQ(f.game.MoveList().lines.back(), "01. A3:B4");
  EXPECT_EQ(f.game.GamePhase(), game::Phase::InProgress);
  EXPECT_FALSE(f.view.commands.surrender);
  EXPECT_FALSE(f.view.commands.toMenu);
  EXPECT_EQ(f.view.indicator, 1);
  EXPECT_TRUE(f.game.OpponentTime().running);

  // The computer thinks 5 s; its clock counts them, then the player's runs.
  f.scripted.legs = {{5, 4, 6, 5}};
  f.time.Advance(5);
  f.game.OpponentTick();
  EXPECT_EQ(f.game.ClocksText(), "0:00:00 : 0:00:05");
  EXPECT_EQ(f.game.MoveList().lines.back(), "01. A3:B4 B6:C5");
  EXPECT_EQ(f.game.MoveNumber(), 2);
  EXPECT_EQ(f.game.SideToMove(), game::Side::Player);
  EXPECT_EQ(f.scripted.requests.back().itMax, 7);
  EXPECT_TRUE(f.view.commands.surrender);
  EXPECT_FALSE(f.view.commands.draw);
  f.time.Advance(12);
  f.game.PlayerClockTick();
  EXPECT_EQ(f.game.ClocksText(), "0:00:12 : 0:00:05");
}

TEST(GameController, ComputerFirstMovesAtTheFirstTickWithoutChargingItsClock) {
  Fixture f(true);
  f.game.Options().firstCourse = game::Side::Opponent;
  f.game.StartGameMode(game::Mode::Single);
  EXPECT_EQ(f.game.SideToMove(), game::Side::Opponent);
  f.time.Advance(3);
  f.game.OpponentTick();
  EXPECT_EQ(f.game.SideToMove(), game::Side::Player);
  EXPECT_EQ(f.game.MoveList().lines.size(), 5u);
  EXPECT_EQ(f.game.MoveNumber(), 1);
  EXPECT_EQ(f.game.ClocksText(), "0:00:00 : 0:00:00");
  EXPECT_TRUE(f.game.PlayerTime().running);
}

TEST(GameController, ALegIsPlayedOnlyAfterTheSearchHasAnswered) {
  Fixture f;
  f.game.Options().firstCourse = game::Side::Opponent;
  f.game.StartGameMode(game::Mode::Single);
  f.scripted.hold = true;
  f.scripted.legs = {{5, 4, 6, 5}};
  f.game.OpponentTick();
  EXPECT_TRUE(f.game.Thinking());
  EXPECT_EQ(f.game.Board(), rules::Board::Start());
  EXPECT_FALSE(f.game.CanPick(8, 3));  // the map still belongs to the computer
  f.game.OpponentTick();               // a second tick starts nothing
  EXPECT_EQ(f.scripted.requests.size(), 1u);
  f.scripted.Release();
  EXPECT_EQ(f.game.Board().at(6, 5), rules::Man1);
  EXPECT_TRUE(f.game.CanPick(8, 3));
}

TEST(GameController, AnAnswerForAGameThatWasLeftIsIgnored) {
  Fixture f;
  f.game.Options().firstCourse = game::Side::Opponent;
  f.game.StartGameMode(game::Mode::Single);
  f.scripted.hold = true;
  f.scripted.legs = {{5, 4, 6, 5}};
  f.game.OpponentTick();
  f.game.ReturnToMenu();  // answered yes
  EXPECT_EQ(f.view.asked, (std::vector<int>{game::msg::LeaveToMenu}));
  EXPECT_FALSE(f.game.GameActive());
  EXPECT_GE(f.scripted.cancels, 1);
  f.game.StartGameMode(game::Mode::Single);
  f.scripted.Release();
  EXPECT_EQ(f.game.Board(), rules::Board::Start());
}

// Loads a position with the player to move and the computer at level 7.
void LoadPosition(Fixture& f, const std::array<const char*, 8>& rows, int colour = 2) {
  f.game.Options().firstCourse = game::Side::Player;
  f.game.StartGameMode(game::Mode::Single);
  f.game.LoadGame({BoardFromRows(rows), colour});
}

TEST(GameController, AComputerCaptureOfThreePiecesTakesThreeTicksAndOneEntry) {
  Fixture f(true);
  f.computer.SetLevel(7);
  // Side 1's man on (4,3) must take (5,4), (7,6) and (9,8), crowning on the
  // last jump.
  LoadPosition(f, {"........", "x.......", ".o......", "........", "...o....", "........", ".....o..", "o......."});
  ASSERT_EQ(f.game.DropPiece(10, 3, 9, 4), GameController::Drop::TurnOver);
  ASSERT_EQ(f.game.MoveList().lines.back(), "01. A1:B2");
  const auto lines = f.game.MoveList().lines.size();
  for (int tick = 1; tick <= 2; ++tick) {
    f.game.OpponentTick();
    EXPECT_EQ(f.game.SideToMove(), game::Side::Opponent) << "tick " << tick;
    EXPECT_EQ(f.game.Movable().map.Count(), 1) << "tick " << tick;
    EXPECT_EQ(f.game.MoveList().lines.back(), "01. A1:B2") << "tick " << tick;
  }
  f.game.OpponentTick();
  EXPECT_EQ(f.game.SideToMove(), game::Side::Player);
  EXPECT_EQ(f.game.GameResult(), game::Result::InPlay);
  EXPECT_EQ(f.game.Board().at(10, 9), rules::King1);
  EXPECT_EQ(rules::CountPieces(f.game.Board()), 2);
  EXPECT_EQ(f.game.MoveList().lines.size(), lines);
  EXPECT_EQ(f.game.MoveList().lines.back(), "01. A1:B2 E3:G1");
  // The first leg of the turn was spoken from its start, the last at its end.
  f.view.sounds.clear();
}

TEST(GameController, SoundsAndSpokenSquaresComeInTheirOrder) {
  Fixture f;
  f.game.Options().voice = true;
  LoadPosition(f, {"........", "x.......", ".o......", "........", "...o....", "........", ".....o..", "o......."});
  f.view.sounds.clear();
  f.game.PiecePicked(10, 3);
  ASSERT_EQ(f.game.DropPiece(10, 3, 9, 4), GameController::Drop::TurnOver);
  f.scripted.legs = {{4, 3, 6, 5}, {6, 5, 8, 7}, {8, 7, 10, 9}};
  for (int i = 0; i < 3; ++i) f.game.OpponentTick();
  EXPECT_EQ(f.view.sounds,
            (std::vector<std::string>{"say1103", "say294!", "say143!", "WRub!", "WRub!", "WRub!", "say2109"}));
  f.game.Options().voice = false;
  f.view.sounds.clear();
  ASSERT_EQ(f.game.DropPiece(9, 4, 8, 5), GameController::Drop::TurnOver);
  EXPECT_EQ(f.view.sounds, (std::vector<std::string>{"WHod"}));
}

TEST(GameController, OnlyTheLandingPieceMayContinueACapture) {
  Fixture f;
  // The player's man on (9,4) takes (8,5) and must go on over (6,7); the
  // man on (9,8) could also take (8,9) but may not be picked meanwhile.
  LoadPosition(f, {"........", "........", "........", "....x...", "........", "..x...x.", ".o...o..", "........"});
  EXPECT_TRUE(f.game.CanPick(9, 8));
  EXPECT_EQ(f.game.DropPiece(9, 4, 8, 3), GameController::Drop::Illegal);  // a step while a capture is due
  EXPECT_EQ(f.game.DropPiece(9, 4, 9, 4), GameController::Drop::Illegal);  // dropped where it was
  EXPECT_EQ(f.game.DropPiece(9, 4, 7, 6), GameController::Drop::MustContinue);
  EXPECT_FALSE(f.game.CanPick(9, 8));
  EXPECT_TRUE(f.game.CanPick(7, 6));
  EXPECT_EQ(f.game.SideToMove(), game::Side::Player);
  EXPECT_EQ(f.game.DropPiece(7, 6, 5, 8), GameController::Drop::TurnOver);
  EXPECT_EQ(f.game.MoveList().lines.back(), "01. D4:F6");  // only the last jump
}

TEST(GameController, ThreeIdenticalCoursesEndInADraw) {
  Fixture f;
  // Two kings shuffle back and forth.
  LoadPosition(f, {".X......", "........", "........", "........", "........", "........", "........", "......O."});
  f.view.answers = {1, 1};
  for (int move = 0; move < 3; ++move) {
    ASSERT_EQ(f.game.DropPiece(10, 9, 9, 8), GameController::Drop::TurnOver);
    f.scripted.legs = {{3, 4, 4, 5}};
    f.game.OpponentTick();
    ASSERT_EQ(f.game.DropPiece(9, 8, 10, 9), GameController::Drop::TurnOver);
    f.scripted.legs = {{4, 5, 3, 4}};
    f.game.OpponentTick();
    if (move < 2) {
      ASSERT_EQ(f.game.GameResult(), game::Result::InPlay) << move;
    }
  }
  EXPECT_EQ(f.game.GameResult(), game::Result::Drawn);
  EXPECT_EQ(f.view.asked, (std::vector<int>{game::msg::ThreeCourses, game::msg::Drawn}));
  EXPECT_EQ(f.view.leader, 0);
  EXPECT_EQ(f.game.GamePhase(), game::Phase::Over);
  EXPECT_TRUE(f.game.GameActive());  // "Ok" keeps the final position
  EXPECT_FALSE(f.view.commands.surrender);
  EXPECT_TRUE(f.view.commands.toMenu);
}

struct FinishCase {
  const char* name;
  int answerToResult;  // 1 "Ok", 2 "To menu"
};

class SurrenderCases : public ::testing::TestWithParam<FinishCase> {};

TEST_P(SurrenderCases, AnnouncesTheLossAndKeepsOrLeavesTheBoard) {
  const auto& p = GetParam();
  Fixture f;
  int reported = 99;
  f.game.GameHooks().statistics = [&](int value, bool) { reported = value; };
  f.game.StartGameMode(game::Mode::Single);
  f.view.answers = {2};
  f.game.Surrender();  // not confirmed
  EXPECT_EQ(f.game.GameResult(), game::Result::InPlay);
  f.view.answers = {1, p.answerToResult};
  f.game.Surrender();
  EXPECT_EQ(f.view.asked, (std::vector<int>{game::msg::Surrender, game::msg::Surrender, game::msg::Lost}));
  EXPECT_EQ(f.view.leader, -1);
  EXPECT_EQ(reported, -1);
  EXPECT_EQ(f.view.sounds.back(), "WBad");
  EXPECT_EQ(f.view.indicator, 0);
  EXPECT_EQ(f.game.GameActive(), p.answerToResult == 1);
  EXPECT_EQ(f.view.menuShown, p.answerToResult == 2 ? 1 : 0);
  EXPECT_EQ(f.view.commands.startGames, p.answerToResult == 2);
  EXPECT_EQ(f.game.GameResult(), p.answerToResult == 2 ? game::Result::LeftForMenu : game::Result::Lost);
}

INSTANTIATE_TEST_SUITE_P(Answers, SurrenderCases, ::testing::Values(FinishCase{"Ok", 1}, FinishCase{"ToMenu", 2}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(GameController, TheComputerWinsByBlockingAndThePlayerByTaking) {
  Fixture f;
  // The player's last man steps into a capture.
  LoadPosition(f, {"........", "........", "........", "........", "...x....", "........", ".....o..", "........"});
  ASSERT_EQ(f.game.DropPiece(9, 8, 8, 7), GameController::Drop::TurnOver);
  f.scripted.legs = {{7, 6, 9, 8}};
  f.view.answers = {1};
  f.game.OpponentTick();
  EXPECT_EQ(f.game.GameResult(), game::Result::Lost);
  EXPECT_EQ(f.view.asked, (std::vector<int>{game::msg::Lost}));

  Fixture g;
  LoadPosition(g, {"........", "........", "........", "....x...", ".....o..", "........", "........", "........"});
  g.view.answers = {1};
  ASSERT_EQ(g.game.DropPiece(7, 8, 5, 6), GameController::Drop::TurnOver);
  EXPECT_EQ(g.game.GameResult(), game::Result::Won);
  EXPECT_EQ(g.view.asked, (std::vector<int>{game::msg::Won}));
  EXPECT_EQ(g.view.sounds.back(), "WWin");
}

TEST(GameController, LoadingAFinishedGameMakesItPlayable) {
  Fixture f;
  f.game.StartGameMode(game::Mode::Single);
  f.view.answers = {1, 1};
  f.game.Surrender();
  ASSERT_EQ(f.game.GameResult(), game::Result::Lost);
  EXPECT_FALSE(f.game.InputAccepted());
  f.game.LoadGame({rules::Board::Start(), 2});
  EXPECT_EQ(f.game.GameResult(), game::Result::InPlay);
  EXPECT_EQ(f.game.GamePhase(), game::Phase::Loaded);
  EXPECT_TRUE(f.game.InputAccepted());
  EXPECT_TRUE(f.view.commands.surrender);
  EXPECT_EQ(f.game.DropPiece(8, 3, 7, 4), GameController::Drop::TurnOver);
  // From now on the computer searches at the level setting from the start.
  f.computer.SetLevel(9);
  f.scripted.legs = {{5, 4, 6, 5}};
  f.game.OpponentTick();
  EXPECT_EQ(f.scripted.requests.back().itMax, 9);
  EXPECT_TRUE(f.scripted.requests.back().cachesOn);
}

TEST(GameController, ALoadedPositionWithNoMoveForThePlayerEndsAtOnce) {
  Fixture f;
  f.view.answers = {1};
  LoadPosition(f, {"........", "..x.....", "........", "........", "........", "........", "........", "........"});
  EXPECT_EQ(f.game.GameResult(), game::Result::Lost);
}

TEST(GameController, TheDrawCommandComesWithTheComputersTurnAtMove73) {
  Fixture f;
  // Both kings walk round a square of four cells, so no six lines repeat.
  LoadPosition(f, {".X......", "........", "........", "........", "........", "........", "........", "......O."});
  const rules::Move player[4] = {{10, 9, 9, 8}, {9, 8, 8, 9}, {8, 9, 9, 10}, {9, 10, 10, 9}};
  const rules::Move computer[4] = {{3, 4, 4, 5}, {4, 5, 5, 4}, {5, 4, 4, 3}, {4, 3, 3, 4}};
  for (int move = 0; move < 73; ++move) {
    ASSERT_EQ(f.game.DropPiece(player[move % 4].fromRow, player[move % 4].fromCol, player[move % 4].toRow,
                               player[move % 4].toCol),
              GameController::Drop::TurnOver)
        << move;
    EXPECT_FALSE(f.view.commands.draw);
    f.scripted.legs = {computer[move % 4]};
    f.game.OpponentTick();
    ASSERT_EQ(f.game.GameResult(), game::Result::InPlay);
    EXPECT_EQ(f.view.commands.draw, f.game.MoveNumber() > 72) << "move number " << f.game.MoveNumber();
  }
  EXPECT_TRUE(f.view.commands.draw);
  f.view.answers = {2};
  f.game.Draw();  // refused: nothing changes
  EXPECT_EQ(f.game.GameResult(), game::Result::InPlay);
  f.view.answers = {1, 1};
  f.game.Draw();
  EXPECT_EQ(f.game.GameResult(), game::Result::Drawn);
  EXPECT_EQ(f.view.asked.back(), game::msg::Drawn);
}

TEST(GameController, ClosingAsksDuringAGameAndAbandonsAnUnfinishedOne) {
  Fixture f;
  EXPECT_TRUE(f.game.FormCloseQuery());  // no game: no question
  EXPECT_TRUE(f.view.asked.empty());
  f.game.StartGameMode(game::Mode::Single);
  f.view.answers = {2};
  EXPECT_FALSE(f.game.FormCloseQuery());
  EXPECT_EQ(f.view.asked.back(), game::msg::LeaveGame);
  f.view.answers = {1};
  EXPECT_TRUE(f.game.FormCloseQuery());
  f.game.Closing();
  EXPECT_FALSE(f.game.GameActive());
}

// A game for the global rating left before its end (to the menu, or the
// program closing) tells the club side once; a single game left does not.
TEST(GameController, LeavingARatedGameIsReportedOnce) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing);
    Fixture f;
    int left = 0;
    f.game.GameHooks().clubRatedLeft = [&left] { ++left; };
    f.scripted.hold = true;  // the computer's turn never ends
    f.game.StartGameMode(game::Mode::ClubRated);
    ASSERT_TRUE(f.game.GameActive());
    EXPECT_EQ(left, 0);
    if (closing) {
      f.game.Closing();
    } else {
      f.game.ReturnToMenu();  // answered yes
    }
    EXPECT_FALSE(f.game.GameActive());
    EXPECT_EQ(left, 1);
    f.game.Closing();  // nothing is left to leave
    EXPECT_EQ(left, 1);
  }
  Fixture f;
  int left = 0;
  f.game.GameHooks().clubRatedLeft = [&left] { ++left; };
  f.game.StartGameMode(game::Mode::Single);
  f.game.ReturnToMenu();
  EXPECT_FALSE(f.game.GameActive());
  EXPECT_EQ(left, 0);
}

TEST(Clocks, TimeTextAndTheMidnightRule) {
  EXPECT_EQ(game::TimeText(0), "0:00:00");
  EXPECT_EQ(game::TimeText(207 * game::kSecond), "0:03:27");
  EXPECT_EQ(game::TimeText(3 * 3600 * game::kSecond + 59 * game::kSecond), "3:00:59");
  game::PlayerClock c;
  c.Start(1.0 - 0.5 * game::kSecond);
  c.Update(0.5 * game::kSecond);  // across midnight: dropped
  EXPECT_EQ(c.total, 0);
  c.Update(1.5 * game::kSecond);
  EXPECT_EQ(game::TimeText(c.total), "0:00:01");
  // The system clock set back an hour: the interval is not counted.
  c.Update(1.5 * game::kSecond - 1.0 / 24);
  EXPECT_EQ(game::TimeText(c.total), "0:00:01");
}

}  // namespace

#include <condition_variable>
#include <mutex>

#include "game/threaded_computer.h"

namespace {

// A stand-in event loop: posted calls wait in a queue until run.
struct PostQueue {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::function<void()>> calls;
  void Post(std::function<void()> f) {
    std::lock_guard lock(m);
    calls.push_back(std::move(f));
    cv.notify_all();
  }
  // Runs posted calls until `until` holds.
  void RunUntil(const std::function<bool()>& until) {
    while (!until()) {
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return !calls.empty(); });
      auto f = std::move(calls.front());
      calls.pop_front();
      lock.unlock();
      f();
    }
  }
};

TEST(ThreadedComputer, AnswersOnThePostingThreadAndDropsCancelledAnswers) {
  PostQueue queue;
  quarnel::game::ThreadedComputer computer([&](std::function<void()> f) { queue.Post(std::move(f)); });
  quarnel::engine::SearchRequest req;
  req.board = quarnel::rules::Board::Start();
  req.movable = quarnel::rules::FindMovable(1, req.board);
  req.itMax = 5;
  bool done = false;
  int progressCalls = 0;
  computer.Think(
      req, [&](int) { ++progressCalls; },
      [&](const quarnel::engine::SearchResult& r) {
        EXPECT_TRUE(r.hasMove);
        done = true;
      });
  queue.RunUntil([&] { return done; });
  EXPECT_GT(progressCalls, 0);

  // A cancelled search never answers, even once its posted calls run.
  bool late = false;
  req.itMax = 9;
  computer.Think(req, {}, [&](const quarnel::engine::SearchResult&) { late = true; });
  computer.Cancel();
  bool marker = false;
  queue.Post([&] { marker = true; });
  queue.RunUntil([&] { return marker; });
  EXPECT_FALSE(late);
}

}  // namespace

namespace {

using quarnel::testing::ScriptedOpponent;

// The first legal leg of `side` in the given position.
rules::Move FirstLeg(const rules::Board& board, const rules::Movable& movable, int side) {
  rules::Move leg;
  rules::ForEachLeg(board, movable, side, [&](int, const rules::Move& m) {
    leg = m;
    return false;
  });
  return leg;
}

struct OpponentFixture {
  RecordingView view;
  FakeTime time;
  ScriptedOpponent opponent;
  GameController game{view, opponent, time};
};

// A whole game against an opponent that answers through the same calls as
// the computer: every request shows the position as it stands, every local
// leg is told, and the game ends with a result.
TEST(GameAgainstAnOpponent, AScriptedOpponentPlaysAWholeGame) {
  OpponentFixture f;
  f.opponent.hold = true;
  f.game.Options().firstCourse = game::Side::Opponent;
  f.game.StartGameMode(game::Mode::Single);
  f.view.answers = {1};
  int playerLegs = 0;
  for (int step = 0; step < 2000 && f.game.GameResult() == game::Result::InPlay; ++step) {
    if (f.game.SideToMove() == game::Side::Player && !f.game.Thinking()) {
      const rules::Move leg = FirstLeg(f.game.Board(), f.game.Movable(), 2);
      ASSERT_NE(f.game.DropPiece(leg.fromRow, leg.fromCol, leg.toRow, leg.toCol), GameController::Drop::Illegal);
      ++playerLegs;
      continue;
    }
    const rules::Board before = f.game.Board();
    f.game.OpponentTick();
    ASSERT_TRUE(f.game.Thinking());
    const game::TurnRequest& request = f.opponent.requests.back();
    ASSERT_EQ(request.board, before);
    f.opponent.legs = {FirstLeg(request.board, request.movable, 1)};
    f.opponent.Answer();
    ASSERT_FALSE(f.game.Thinking());
  }
  EXPECT_NE(f.game.GameResult(), game::Result::InPlay);
  EXPECT_EQ(f.game.GamePhase(), game::Phase::Over);
  EXPECT_EQ(static_cast<int>(f.opponent.localLegs.size()), playerLegs);
  EXPECT_GE(f.opponent.stops, 1);  // told the game is over
  EXPECT_GT(f.game.MoveNumber(), 5);
}

// The clock display follows the running clock through every hand-over,
// after a load too: the window ticks exactly the clock shown running.
TEST(GameAgainstAnOpponent, TheRunningClockIsShownAfterEveryHandOver) {
  OpponentFixture f;
  f.opponent.hold = true;
  f.game.StartGameMode(game::Mode::Single);
  ASSERT_EQ(f.game.DropPiece(8, 3, 7, 4), GameController::Drop::TurnOver);
  ASSERT_FALSE(f.view.clocks.empty());
  EXPECT_TRUE(f.view.clocks.back().opponentRunning);  // the computer's time runs while it thinks
  EXPECT_FALSE(f.view.clocks.back().playerRunning);
  f.game.OpponentTick();
  f.time.Advance(3);
  f.game.OpponentClockTick();
  EXPECT_EQ(f.view.clocks.back().text, "0:00:00 : 0:00:03");
  f.opponent.legs = {{5, 4, 6, 5}};
  f.opponent.Answer();
  EXPECT_TRUE(f.view.clocks.back().playerRunning);
  EXPECT_FALSE(f.view.clocks.back().opponentRunning);

  f.game.LoadGame({rules::Board::Start(), 2});
  EXPECT_TRUE(f.view.clocks.back().playerRunning);
  f.time.Advance(30);
  f.game.PlayerClockTick();
  EXPECT_EQ(f.view.clocks.back().text, "0:00:30 : 0:00:03");
  ASSERT_EQ(f.game.DropPiece(8, 3, 7, 4), GameController::Drop::TurnOver);
  EXPECT_TRUE(f.view.clocks.back().opponentRunning);
}

TEST(GameAgainstAnOpponent, TheComputersFirstLiftOfAGameIsSpoken) {
  OpponentFixture f;
  f.game.Options().firstCourse = game::Side::Opponent;
  f.game.StartGameMode(game::Mode::Single);
  f.view.sounds.clear();
  f.opponent.legs = {{5, 4, 6, 5}};
  f.game.OpponentTick();
  ASSERT_FALSE(f.view.sounds.empty());
  EXPECT_EQ(f.view.sounds.front(), "say154!");
}

// Saving hands the loaded game to the player, so it is offered only while
// the player is to move.
TEST(GameAgainstAnOpponent, SaveIsOfferedOnlyOnThePlayersTurn) {
  OpponentFixture f;
  f.opponent.hold = true;
  f.game.Options().firstCourse = game::Side::Opponent;
  f.game.StartGameMode(game::Mode::Single);
  EXPECT_FALSE(f.view.commands.save);
  f.game.OpponentTick();
  f.opponent.legs = {{5, 4, 6, 5}};
  f.opponent.Answer();
  EXPECT_TRUE(f.view.commands.save);
  ASSERT_EQ(f.game.DropPiece(8, 3, 7, 4), GameController::Drop::TurnOver);
  EXPECT_FALSE(f.view.commands.save);
}

// An answer that arrives while a question is open waits for it: closing
// while the computer answers never plays its leg, and "No" plays it later.
TEST(GameAgainstAnOpponent, AnAnswerDuringAQuestionWaitsForIt) {
  for (const int answer : {1, 2}) {
    OpponentFixture f;
    f.opponent.hold = true;
    f.game.Options().firstCourse = game::Side::Opponent;
    f.game.StartGameMode(game::Mode::Single);
    f.game.OpponentTick();
    f.opponent.legs = {{5, 4, 6, 5}};
    f.view.answers = {answer};
    f.view.duringQuestion = [&] {
      f.opponent.Answer();
      f.game.OpponentTick();  // the tick keeps firing meanwhile
    };
    const bool mayClose = f.game.FormCloseQuery();
    EXPECT_EQ(mayClose, answer == 1);
    EXPECT_EQ(f.game.Board(), rules::Board::Start()) << "answer " << answer;
    if (mayClose) {
      f.game.Closing();
      f.game.OpponentTick();
      EXPECT_EQ(f.game.Board(), rules::Board::Start());
      EXPECT_FALSE(f.game.GameActive());
    } else {
      f.game.OpponentTick();
      EXPECT_EQ(f.game.Board().at(6, 5), rules::Man1);
      EXPECT_EQ(f.game.SideToMove(), game::Side::Player);
    }
  }
}

// The controller asks its opponent what it may count on, one capability at
// a time: each changes what it governs, with everything else the computer's.
TEST(GameAgainstAnOpponent, EachCapabilityGovernsItsOwnPart) {
  struct Case {
    const char* name;
    bool ScriptedOpponent::Capabilities::*capability;
    // Plays the part the capability governs and tells whether it behaved as
    // with the capability on.
    std::function<bool(OpponentFixture&)> behavesAsOn;
  };
  const auto playerMoved = [](OpponentFixture& f) {
    f.time.Advance(5);
    return f.game.DropPiece(8, 3, 7, 4) == GameController::Drop::TurnOver;
  };
  const Case cases[] = {
      {"shares the game", &ScriptedOpponent::Capabilities::sharesTheGame,
       [](OpponentFixture& f) { return f.game.NetworkGame() && !f.view.commands.load && !f.view.commands.score; }},
      {"legs come unasked", &ScriptedOpponent::Capabilities::legsComeUnasked,
       [&](OpponentFixture& f) {
         if (!playerMoved(f)) return false;
         f.game.OpponentTick();
         if (!f.opponent.requests.empty()) return false;  // it was asked
         f.opponent.Says().OpponentLeg({5, 4, 6, 5});
         f.game.OpponentTick();
         return f.game.SideToMove() == game::Side::Player && f.game.Board().at(6, 5) != rules::Empty;
       }},
      {"speaks for itself", &ScriptedOpponent::Capabilities::speaksForItself,
       [](OpponentFixture& f) {
         if (!f.view.commands.draw) return false;  // a draw is offered from the first move
         f.view.answers = {1};
         f.game.Draw();
         return f.game.DrawOfferPending() && f.game.GameResult() == game::Result::InPlay &&
                f.opponent.told.back() == "draw?";
       }},
      {"keeps its own clock", &ScriptedOpponent::Capabilities::keepsOwnClock,
       [&](OpponentFixture& f) {
         if (!playerMoved(f)) return false;
         f.time.Advance(7);
         f.game.OpponentTick();  // the script answers at once
         return f.game.SideToMove() == game::Side::Player && f.game.OpponentTime().total == 0;
       }},
      {"leaving ends a connection", &ScriptedOpponent::Capabilities::leavingEndsConnection,
       [](OpponentFixture& f) {
         f.view.answers = {1};
         f.game.ReturnToMenu();
         return !f.game.GameActive() && !f.opponent.told.empty() && f.opponent.told.back() == "left";
       }},
  };
  for (const Case& c : cases) {
    for (const bool on : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (on ? ": on" : ": off"));
      OpponentFixture f;
      f.opponent.can.*c.capability = on;
      f.opponent.legs = {{5, 4, 6, 5}};
      f.game.StartGameMode(game::Mode::Single);
      EXPECT_EQ(c.behavesAsOn(f), on);
    }
  }
}

// A person's legs come unasked: each waits for its own tick, and nothing
// that is not a legal leg on side 1's turn reaches the board.
TEST(GameAgainstAPerson, LegsArePlayedOnePerTickAndBadOnesEndTheGame) {
  struct Case {
    const char* name;
    std::vector<rules::Move> legs;  // sent after the player's first turn
    bool played;                    // all of them reach the board
  };
  // From the start position with the player's (8,3)->(7,4) played.
  const Case cases[] = {
      {"a step", {{5, 4, 6, 5}}, true},
      {"an illegal leg", {{5, 4, 7, 6}}, false},
      {"a piece of the player's", {{7, 4, 6, 5}}, false},
      {"two steps in one turn", {{5, 4, 6, 5}, {5, 6, 6, 7}}, false},
  };
  for (const Case& c : cases) {
    ScriptedOpponent person(true);  // outlives the game that plays it
    OpponentFixture f;
    f.game.StartNetworkGame(game::Mode::Single, person, game::Side::Player);
    ASSERT_EQ(f.game.DropPiece(8, 3, 7, 4), GameController::Drop::TurnOver) << c.name;
    EXPECT_EQ(person.localLegs.size(), 1u);
    for (const rules::Move& leg : c.legs) person.Says().OpponentLeg(leg);
    const rules::Board before = f.game.Board();
    for (std::size_t i = 0; i < c.legs.size(); ++i) f.game.OpponentTick();
    if (c.played) {
      EXPECT_EQ(f.game.GameResult(), game::Result::InPlay) << c.name;
      EXPECT_NE(f.game.Board(), before) << c.name;
      EXPECT_TRUE(f.view.gone.empty()) << c.name;
    } else {
      EXPECT_EQ(f.game.GameResult(), game::Result::Won) << c.name;  // the copy left behind wins
      EXPECT_EQ(f.view.gone, std::vector<game::GoneReason>{game::GoneReason::InvalidMessage}) << c.name;
      EXPECT_TRUE(f.game.GameStopped()) << c.name;
      ASSERT_FALSE(person.told.empty());
      EXPECT_EQ(person.told.back(), "left") << c.name;
    }
  }
  // A leg on the player's own turn is out of turn.
  ScriptedOpponent person(true);  // outlives the game that plays it
  OpponentFixture f;
  f.game.StartNetworkGame(game::Mode::Single, person, game::Side::Player);
  person.Says().OpponentLeg({5, 4, 6, 5});
  EXPECT_EQ(f.game.Board(), rules::Board::Start());
  EXPECT_EQ(f.game.GameResult(), game::Result::Won);
}

TEST(GameAgainstAPerson, SavedGamesAreOnlyForGamesAgainstTheComputer) {
  ScriptedOpponent person(true);  // outlives the game that plays it
  OpponentFixture f;
  f.game.StartNetworkGame(game::Mode::Single, person, game::Side::Player);
  EXPECT_FALSE(f.view.commands.load);
  f.game.LoadGame({rules::Board::Start(), 1});
  EXPECT_FALSE(f.game.SavedGameLoaded());
  EXPECT_EQ(f.game.PlayerColour(), game::Side::Player);
}

TEST(ComputerOpponent, TheEndgameTableComesWithFivePiecesAndAFixedSeedRepeats) {
  RecordingView view;
  FakeTime time;
  ScriptedComputer search;
  game::ComputerOpponent computer(search, 7);
  GameController g(view, computer, time);
  g.StartGameMode(game::Mode::Single);
  g.LoadGame(
      {BoardFromRows({"........", "x.x.....", "........", "........", "........", "........", "........", "o.o.o..."}),
       2});
  ASSERT_EQ(g.DropPiece(10, 3, 9, 4), GameController::Drop::TurnOver);
  search.legs = {{4, 3, 5, 4}};
  g.OpponentTick();
  ASSERT_EQ(search.requests.size(), 1u);
  EXPECT_TRUE(search.requests.back().endgameMode);  // five pieces
  EXPECT_TRUE(computer.EndgameMode());
  g.StartGameMode(game::Mode::Single);  // a new game starts without it
  EXPECT_FALSE(computer.EndgameMode());

  // Two computers given the same seed hand the same seeds to their searches.
  ScriptedComputer other;
  game::ComputerOpponent twin(other, 7);
  twin.YourTurn({});
  EXPECT_EQ(other.requests.back().seed, search.requests.front().seed);
}

// The master is told the boards of its earlier turns since the last man
// moved or piece was taken, so that it does not go round in a won ending;
// the classic levels are told nothing, and a new game forgets them.
TEST(ComputerOpponent, TheMasterKnowsItsEarlierBoardsSinceTheLastManMoved) {
  ScriptedComputer search;
  game::ComputerOpponent computer(search, 7);
  computer.SetMaster(true, 1000);
  computer.GameStarted(game::Mode::Single);
  const auto board = [](std::array<const char*, 8> rows) { return BoardFromRows(rows); };
  const rules::Board a =
      board({"........", "X.......", "........", "....x...", "........", "........", "...O....", "........"});
  const rules::Board b =
      board({"........", "........", ".X......", "....x...", "........", "........", "........", "....O..."});
  const rules::Board c =
      board({".X......", "........", "........", "....x...", "........", "........", "...O....", "........"});
  const rules::Board d =
      board({".X......", "........", "........", "........", ".....x..", "........", "...O....", "........"});
  const rules::Board e =
      board({"........", "X.......", "........", "........", ".....x..", "........", "........", "....O..."});
  struct Step {
    rules::Board board;
    std::vector<rules::Board> told;
  };
  const Step steps[] = {{a, {}}, {b, {a}}, {c, {a, b}}, {d, {}}, {e, {d}}};
  for (const auto& step : steps) {
    game::TurnRequest t;
    t.board = step.board;
    t.movable = rules::FindMovable(rules::kSide1, step.board);
    computer.YourTurn(t);
    ASSERT_TRUE(search.requests.back().timed);
    const auto& told = search.requests.back().earlier;
    ASSERT_EQ(told.size(), step.told.size());
    for (std::size_t i = 0; i < told.size(); ++i) EXPECT_EQ(told[i].cells, step.told[i].cells) << i;
  }
  computer.GameStarted(game::Mode::Single);
  game::TurnRequest t;
  t.board = b;
  t.movable = rules::FindMovable(rules::kSide1, b);
  computer.YourTurn(t);
  EXPECT_TRUE(search.requests.back().earlier.empty());

  computer.SetMaster(false, 1000);
  t.board = c;
  computer.YourTurn(t);
  EXPECT_TRUE(search.requests.back().earlier.empty());
}

// Answers every search with one whole turn as its line.
struct LineComputer : game::ComputerPlayer {
  std::vector<engine::SearchRequest> requests;
  std::vector<rules::Move> turn;
  void Think(const engine::SearchRequest& request, ProgressFn, DoneFn done) override {
    requests.push_back(request);
    engine::SearchResult r;
    r.hasMove = true;
    r.move = turn.front();
    r.bestLegs = {turn.front()};
    r.line = {turn};
    done(r);
  }
  void Cancel() override {}
};

TEST(ComputerOpponent, TheMasterLevelThinksByTheClockAndPlaysItsWholeCaptureFromOneSearch) {
  RecordingView view;
  FakeTime time;
  LineComputer search;
  search.turn = {{5, 4, 7, 6}, {7, 6, 9, 8}};
  game::ComputerOpponent computer(search, 7);
  computer.SetMaster(true, 5000);
  GameController g(view, computer, time);
  g.StartGameMode(game::Mode::Single);
  g.LoadGame(
      {BoardFromRows({"........", "x.......", ".x......", "..o.....", "........", "....o...", "........", "o......."}),
       2});
  ASSERT_EQ(g.DropPiece(10, 3, 9, 4), GameController::Drop::TurnOver);
  g.OpponentTick();
  g.OpponentTick();
  ASSERT_EQ(search.requests.size(), 1u) << "the second leg comes from the first search";
  EXPECT_TRUE(search.requests[0].timed);
  EXPECT_EQ(search.requests[0].timeMs, 5000);
  EXPECT_EQ(g.Board().at(9, 8), rules::Man1);
  EXPECT_EQ(g.Board().at(6, 5), rules::Empty);
  EXPECT_EQ(g.Board().at(8, 7), rules::Empty);
  EXPECT_EQ(g.SideToMove(), game::Side::Player);

  // Games of the club keep the classic level whatever the options say.
  ScriptedComputer classic;
  game::ComputerOpponent clubComputer(classic, 7);
  clubComputer.SetMaster(true, 5000);
  clubComputer.GameStarted(game::Mode::Member1);
  game::TurnRequest turn;
  turn.board = rules::Board::Start();
  turn.movable = rules::FindMovable(rules::kSide1, turn.board);
  turn.mode = game::Mode::Member1;
  clubComputer.YourTurn(turn);
  ASSERT_EQ(classic.requests.size(), 1u);
  EXPECT_FALSE(classic.requests[0].timed);
}

}  // namespace

namespace {

rules::Move OpponentStep(const rules::Board& board) { return FirstLeg(board, rules::FindMovable(1, board), 1); }

// The world tournament's clocks: the first mover's starts with the game, and
// the local player loses on time once the total reaches ten minutes.
TEST(WorldTournament, TheFirstMoversClockStartsAtOnceAndTenMinutesLoseOnTime) {
  struct Case {
    const char* name;
    game::Side playerColour;
    bool playerRunsAtStart;
  };
  const Case cases[] = {{"server moves first", game::Side::Player, true},
                        {"client moves second", game::Side::Opponent, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedOpponent person(true);  // outlives the game that plays it
    OpponentFixture f;
    std::vector<game::Result> reported, history;
    f.game.GameHooks().worldTournamentResult = [&](game::Result r) { reported.push_back(r); };
    f.game.GameHooks().networkTournamentResult = [&](game::Result r) { history.push_back(r); };
    f.game.StartNetworkGame(game::Mode::WorldTournament, person, c.playerColour);
    ASSERT_FALSE(f.view.clocks.empty());
    EXPECT_EQ(f.view.clocks.back().playerRunning, c.playerRunsAtStart);
    EXPECT_EQ(f.view.clocks.back().opponentRunning, !c.playerRunsAtStart);
    if (!c.playerRunsAtStart) {
      // The opponent's first turn: their clock ran from the start.
      f.time.Advance(5);
      f.game.OpponentClockTick();
      EXPECT_EQ(f.view.clocks.back().text, "0:00:00 : 0:00:05");
      person.Says().OpponentLeg(OpponentStep(f.game.Board()));
      f.game.OpponentTick();
      ASSERT_EQ(f.game.SideToMove(), game::Side::Player);
    }
    // The first turn of the game is charged too.
    f.time.Advance(7);
    f.game.PlayerClockTick();
    const rules::Move first = FirstLeg(f.game.Board(), f.game.Movable(), 2);
    ASSERT_EQ(f.game.DropPiece(first.fromRow, first.fromCol, first.toRow, first.toCol), GameController::Drop::TurnOver);
    ASSERT_FALSE(person.localTimes.empty());
    EXPECT_EQ(game::TimeText(person.localTimes.front()), "0:00:07");
    // The opponent answers; the player thinks until one second before the limit.
    person.Says().OpponentLeg(OpponentStep(f.game.Board()));
    f.game.OpponentTick();
    ASSERT_EQ(f.game.SideToMove(), game::Side::Player);
    f.time.Advance(600 - 7 - 1);
    f.game.PlayerClockTick();
    EXPECT_EQ(f.game.GameResult(), game::Result::InPlay);
    EXPECT_TRUE(f.view.clocks.back().playerRunning);
    f.time.Advance(1);
    f.game.PlayerClockTick();
    EXPECT_EQ(f.game.GameResult(), game::Result::Lost);
    EXPECT_TRUE(f.game.GameStopped());
    EXPECT_EQ(f.game.GamePhase(), game::Phase::Over);
    EXPECT_EQ(person.told.back(), "time up");
    ASSERT_GE(f.view.asked.size(), 2u);
    EXPECT_EQ(f.view.asked[f.view.asked.size() - 2], game::msg::TimeUp);
    EXPECT_EQ(f.view.asked.back(), game::msg::Lost);
    EXPECT_FALSE(f.view.clocks.back().playerRunning || f.view.clocks.back().opponentRunning);
    EXPECT_EQ(reported, std::vector<game::Result>{game::Result::Lost});
    EXPECT_TRUE(history.empty());  // the network tournament history is another game's
    // Further ticks change nothing.
    f.time.Advance(60);
    f.game.PlayerClockTick();
    EXPECT_EQ(std::count(person.told.begin(), person.told.end(), "time up"), 1);
  }
}

// Only the world tournament has a limit, and its result hook hears every
// way a world tournament game ends.
TEST(WorldTournament, OtherGamesHaveNoLimitAndEveryEndIsReported) {
  {
    ScriptedOpponent person(true);  // outlives the game that plays it
    OpponentFixture f;
    f.game.StartNetworkGame(game::Mode::Single, person, game::Side::Player);
    EXPECT_FALSE(f.view.clocks.back().playerRunning);  // the first turn is not charged
    ASSERT_EQ(f.game.DropPiece(8, 3, 7, 4), GameController::Drop::TurnOver);
    person.Says().OpponentLeg({5, 4, 6, 5});
    f.game.OpponentTick();
    f.time.Advance(3600);
    f.game.PlayerClockTick();
    EXPECT_EQ(f.game.GameResult(), game::Result::InPlay);
  }
  struct Case {
    const char* name;
    std::function<void(OpponentFixture&, ScriptedOpponent&)> end;
    game::Result result;
  };
  const Case cases[] = {
      {"the opponent surrenders", [](OpponentFixture&, ScriptedOpponent& p) { p.Says().OpponentSurrendered(); },
       game::Result::Won},
      {"the opponent's time is up", [](OpponentFixture&, ScriptedOpponent& p) { p.Says().OpponentTimeUp(); },
       game::Result::Won},
      {"the player surrenders", [](OpponentFixture& f, ScriptedOpponent&) { f.game.Surrender(); }, game::Result::Lost},
      {"a draw agreed", [](OpponentFixture&, ScriptedOpponent& p) { p.Says().OpponentOffersDraw(); },
       game::Result::Drawn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedOpponent person(true);  // outlives the game that plays it
    OpponentFixture f;
    std::vector<game::Result> reported;
    f.game.GameHooks().worldTournamentResult = [&](game::Result r) { reported.push_back(r); };
    f.game.StartNetworkGame(game::Mode::WorldTournament, person, game::Side::Player);
    c.end(f, person);
    EXPECT_EQ(f.game.GameResult(), c.result);
    EXPECT_EQ(reported, std::vector<game::Result>{c.result});
  }
}

// The notice of how a network game ended (the opponent surrendered, their
// time ran out) comes after the result is handed on: a player who closes the
// program while it is open keeps the win.
TEST(GameControllerEnd, TheResultIsHandedOnBeforeTheEndNotice) {
  struct Case {
    const char* name;
    std::function<void(ScriptedOpponent&)> end;
    int notice;
  };
  const Case cases[] = {
      {"the opponent surrenders", [](ScriptedOpponent& p) { p.Says().OpponentSurrendered(); },
       game::msg::OpponentSurrendered},
      {"the opponent's time is up", [](ScriptedOpponent& p) { p.Says().OpponentTimeUp(); }, game::msg::OpponentTimeUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedOpponent person(true);
    OpponentFixture f;
    std::vector<game::Result> reported;
    f.game.GameHooks().worldTournamentResult = [&](game::Result r) { reported.push_back(r); };
    f.game.StartNetworkGame(game::Mode::WorldTournament, person, game::Side::Player);
    std::optional<std::size_t> reportedWhenAsked;
    f.view.duringQuestion = [&] { reportedWhenAsked = reported.size(); };
    c.end(person);
    ASSERT_FALSE(f.view.asked.empty());
    EXPECT_EQ(f.view.asked.front(), c.notice);
    ASSERT_TRUE(reportedWhenAsked);
    EXPECT_EQ(*reportedWhenAsked, 1u) << "the notice was open before the result was handed on";
    EXPECT_EQ(reported, std::vector<game::Result>{game::Result::Won});
  }
}

}  // namespace

namespace {

using quarnel::testing::FakeTime;
using quarnel::testing::RecordingView;
using quarnel::testing::ScriptedOpponent;

// A network game with the player's first turn played: the opponent is to move.
struct PersonToMove {
  ScriptedOpponent person{true};  // outlives the game that plays it
  RecordingView view;
  FakeTime time;
  ScriptedOpponent computer;
  GameController game{view, computer, time};
  std::vector<game::Result> history, world;

  explicit PersonToMove(game::Mode mode = game::Mode::NewPlayer) {
    game.GameHooks().networkTournamentResult = [this](game::Result r) { history.push_back(r); };
    game.GameHooks().worldTournamentResult = [this](game::Result r) { world.push_back(r); };
    game.StartNetworkGame(mode, person, game::Side::Player);
    EXPECT_EQ(game.DropPiece(8, 3, 7, 4), GameController::Drop::TurnOver);
    EXPECT_EQ(game.SideToMove(), game::Side::Opponent);
  }
  // Lets `seconds` pass with the window's one-second ticks.
  void Wait(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      time.Advance(1);
      game.OpponentTick();
      game.OpponentClockTick();
      game.PlayerClockTick();
    }
  }
};

// The way out: in the opponent's turn "To menu" stays on, asks the
// question for leaving a network game and counts the game as abandoned.
TEST(GameAgainstAPerson, ThePlayerMayLeaveInTheOpponentsTurn) {
  struct Case {
    const char* name;
    int answer;  // to "To leave in the menu? The party will be considered lost!"
    bool left;
  };
  for (const Case& c : {Case{"yes", 1, true}, Case{"no", 2, false}}) {
    SCOPED_TRACE(c.name);
    PersonToMove f;
    EXPECT_TRUE(f.view.commands.toMenu);
    EXPECT_FALSE(f.view.commands.surrender);
    f.view.answers = {c.answer};
    f.game.ReturnToMenu();
    EXPECT_EQ(f.view.asked, std::vector<int>{game::msg::LeaveToMenuNetwork});
    EXPECT_EQ(f.game.GameActive(), !c.left);
    EXPECT_EQ(f.view.menuShown, c.left ? 1 : 0);
    EXPECT_EQ(f.history, c.left ? std::vector<game::Result>{game::Result::Lost} : std::vector<game::Result>{});
    EXPECT_EQ(std::count(f.person.told.begin(), f.person.told.end(), "left"), c.left ? 1 : 0);
  }
  // The computer's turn still has no way out: its search must end first.
  RecordingView view;
  FakeTime time;
  ScriptedOpponent computer;
  computer.hold = true;
  GameController g(view, computer, time);
  g.StartGameMode(game::Mode::Single);
  ASSERT_EQ(g.DropPiece(8, 3, 7, 4), GameController::Drop::TurnOver);
  EXPECT_FALSE(view.commands.toMenu);
}

// A minute of silence in the opponent's turn is told without a question;
// a sign of life takes it back, and leaving while it stands ends the game
// without a result: the silent copy may only be stopped, and come back.
TEST(GameAgainstAPerson, ASilentOpponentIsNoticedAndLeavingCountsNoResult) {
  PersonToMove f;
  f.Wait(59);
  EXPECT_TRUE(f.view.silent.empty());
  f.Wait(1);
  EXPECT_EQ(f.view.silent, std::vector<bool>{true});
  EXPECT_TRUE(f.game.OpponentSilent());
  EXPECT_TRUE(f.view.asked.empty()) << "no modal box";
  f.Wait(30);
  EXPECT_EQ(f.view.silent.size(), 1u) << "told once";
  // Anything at all from the opponent counts as an answer.
  f.person.Says().OpponentAlive();
  EXPECT_EQ(f.view.silent, (std::vector<bool>{true, false}));
  EXPECT_FALSE(f.game.OpponentSilent());
  // The count starts again from that sign of life.
  f.Wait(59);
  EXPECT_EQ(f.view.silent.size(), 2u);
  f.Wait(1);
  EXPECT_EQ(f.view.silent.back(), true);
  // One click: no question; nothing is counted, and the other copy is told
  // so before the connection goes.
  f.game.ReturnToMenu();
  EXPECT_TRUE(f.view.asked.empty());
  EXPECT_FALSE(f.game.GameActive());
  EXPECT_EQ(f.view.menuShown, 1);
  EXPECT_EQ(f.game.LastResultValue(), 0);
  EXPECT_TRUE(f.history.empty());
  const auto said = std::find(f.person.told.begin(), f.person.told.end(), "no result");
  ASSERT_NE(said, f.person.told.end());
  EXPECT_NE(std::find(said, f.person.told.end(), "left"), f.person.told.end());
}

// How a remote opponent's going ends the game: the copy left behind wins
// only when the other copy is shown to have gone while this one was there
// to see it; otherwise nobody wins and nothing is counted. The world
// tournament hears of every end, so that its provisional loss is replaced.
TEST(GameAgainstAPerson, AnOpponentGoneWinsOnlyWhenSeenGoing) {
  struct Case {
    const char* name;
    game::GoneReason reason;
    int stoppedSeconds;  // this copy ran no tick for so long before hearing it
    game::Result result;
  };
  const Case cases[] = {
      {"cut without a word", game::GoneReason::Disconnected, 0, game::Result::Interrupted},
      {"ended without a result", game::GoneReason::NoResult, 0, game::Result::Interrupted},
      {"the relay saw it close", game::GoneReason::PeerClosed, 0, game::Result::Won},
      {"the relay saw it close, heard after a stop", game::GoneReason::PeerClosed, 40, game::Result::Interrupted},
      {"it sent nonsense", game::GoneReason::InvalidMessage, 0, game::Result::Won},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const game::Mode mode : {game::Mode::NewPlayer, game::Mode::WorldTournament}) {
      PersonToMove f(mode);
      int counted = 0;
      f.game.GameHooks().statistics = [&](int, bool) { ++counted; };
      f.Wait(5);
      f.time.Advance(c.stoppedSeconds);
      f.person.Says().OpponentGone(c.reason);
      EXPECT_EQ(f.game.GameResult(), c.result);
      const bool won = c.result == game::Result::Won;
      EXPECT_EQ(f.view.gone, won ? std::vector<game::GoneReason>{c.reason} : std::vector<game::GoneReason>{});
      EXPECT_EQ(f.view.asked, std::vector<int>{won ? game::msg::Won : game::msg::Interrupted});
      EXPECT_EQ(counted, won ? 1 : 0);
      const std::vector<game::Result> recorded{c.result};
      EXPECT_EQ(f.history, mode == game::Mode::NewPlayer && won ? recorded : std::vector<game::Result>{});
      EXPECT_EQ(f.world, mode == game::Mode::WorldTournament ? recorded : std::vector<game::Result>{});
    }
  }
}

// A copy stopped for a while cannot claim a game whose end it heard only
// after waking, also when its window's tick ran first on waking.
TEST(GameAgainstAPerson, AStopJustEndedStillCounts) {
  PersonToMove f;
  f.time.Advance(40);
  f.game.OpponentTick();
  f.time.Advance(1);
  f.person.Says().OpponentGone(game::GoneReason::PeerClosed);
  EXPECT_EQ(f.game.GameResult(), game::Result::Interrupted);
}

// Leaving a network game in play on purpose is giving it up: the other copy
// is told (so it does not take the close for a cut line) before the
// connection goes, whether the player goes to the menu or closes the window.
TEST(GameAgainstAPerson, LeavingOnPurposeSurrendersFirst) {
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing" : "to menu");
    PersonToMove f;
    if (closing) {
      f.view.answers = {1};
      ASSERT_TRUE(f.game.FormCloseQuery());
      f.game.Closing();
    } else {
      f.view.answers = {1};
      f.game.ReturnToMenu();
    }
    const auto surrendered = std::find(f.person.told.begin(), f.person.told.end(), "surrendered");
    ASSERT_NE(surrendered, f.person.told.end());
    EXPECT_NE(std::find(surrendered, f.person.told.end(), "left"), f.person.told.end());
    EXPECT_EQ(f.history, std::vector<game::Result>{game::Result::Lost});
  }
}

// Silence counts only while the player waits for the opponent, and only
// with an opponent that can fall silent.
TEST(GameAgainstAPerson, SilenceCountsOnlyInTheOpponentsTurn) {
  // The player's own turn: the opponent has nothing to say.
  ScriptedOpponent person(true);
  RecordingView view;
  FakeTime time;
  ScriptedOpponent computer;
  GameController g(view, computer, time);
  g.StartNetworkGame(game::Mode::Single, person, game::Side::Player);
  for (int i = 0; i < 120; ++i) {
    time.Advance(1);
    g.OpponentTick();
  }
  EXPECT_TRUE(view.silent.empty());
  // The opponent's turn starts the count afresh.
  ASSERT_EQ(g.DropPiece(8, 3, 7, 4), GameController::Drop::TurnOver);
  for (int i = 0; i < 59; ++i) {
    time.Advance(1);
    g.OpponentTick();
  }
  EXPECT_TRUE(view.silent.empty());
  // The computer never falls silent, however long it thinks.
  RecordingView view2;
  ScriptedOpponent slow;
  slow.hold = true;
  GameController g2(view2, slow, time);
  g2.StartGameMode(game::Mode::Single);
  ASSERT_EQ(g2.DropPiece(8, 3, 7, 4), GameController::Drop::TurnOver);
  for (int i = 0; i < 300; ++i) {
    time.Advance(1);
    g2.OpponentTick();
  }
  EXPECT_TRUE(view2.silent.empty());
}

// A world tournament opponent whose clock runs past the ten minutes and
// the grace has lost on time, exactly as if their time-out had come.
TEST(WorldTournament, TheOpponentsClockPastTheLimitAndTheGraceEndsTheGame) {
  PersonToMove f(game::Mode::WorldTournament);
  const int limit = GameController::kWorldTournamentMinutes * 60 + GameController::kRemoteClockGraceSeconds;
  f.Wait(limit - 1);
  EXPECT_EQ(f.game.GameResult(), game::Result::InPlay);
  EXPECT_TRUE(f.view.clocks.back().opponentRunning);
  f.Wait(1);
  EXPECT_EQ(f.game.GameResult(), game::Result::Won);
  EXPECT_TRUE(f.game.GameStopped());
  ASSERT_GE(f.view.asked.size(), 2u);
  EXPECT_EQ(f.view.asked[f.view.asked.size() - 2], game::msg::OpponentTimeUp);
  EXPECT_EQ(f.view.asked.back(), game::msg::Won);
  EXPECT_EQ(f.world, std::vector<game::Result>{game::Result::Won});
  // Other network games have no limit.
  PersonToMove single(game::Mode::Single);
  single.Wait(limit + 60);
  EXPECT_EQ(single.game.GameResult(), game::Result::InPlay);
}

// A line typed after the opponent has gone is not shown as sent.
TEST(GameAgainstAPerson, ChatToAGoneOpponentIsNotShownAsSent) {
  PersonToMove f;
  f.game.Chat("Hello Cleo");
  EXPECT_EQ(f.view.chat.size(), 1u);
  f.person.hears = false;
  f.game.Chat("Still there?");
  EXPECT_EQ(f.view.chat.size(), 1u);
  EXPECT_EQ(f.view.chatNotDelivered, 1);
  EXPECT_EQ(std::count(f.person.told.begin(), f.person.told.end(), "chat Still there?"), 0);
}

// Events held while a question is open are bounded: a flood of them ends
// the connection as invalid, and the game once the question is answered.
TEST(GameAgainstAPerson, AFloodWhileAQuestionIsOpenEndsTheConnection) {
  PersonToMove f;
  f.view.duringQuestion = [&f] {
    for (std::size_t i = 0; i < GameController::kMaxHeldEvents * 4; ++i) f.person.Says().OpponentOffersDraw();
  };
  f.view.answers = {2};  // stays in the game
  f.game.ReturnToMenu();
  EXPECT_EQ(std::count(f.person.told.begin(), f.person.told.end(), "left"), 1) << "the connection ended at once";
  EXPECT_EQ(f.game.GameResult(), game::Result::InPlay);
  f.game.OpponentTick();
  EXPECT_EQ(f.view.gone, std::vector<game::GoneReason>{game::GoneReason::InvalidMessage});
  EXPECT_EQ(f.game.GameResult(), game::Result::Won);
  EXPECT_EQ(std::count(f.view.asked.begin(), f.view.asked.end(), game::msg::AgreeDraw), 0);
}

}  // namespace
