// SPDX-License-Identifier: GPL-3.0-or-later
// Take-back, hint and the full record of a game, driven through the
// controller with the scripted computer.
#include <gtest/gtest.h>

#include "board_text.h"
#include "files/pdn.h"
#include "game/computer_opponent.h"
#include "game/game_controller.h"
#include "game/side_search.h"
#include "game_fakes.h"

namespace {

using namespace quarnel;
using game::GameController;
using quarnel::testing::BoardFromRows;
using quarnel::testing::FakeTime;
using quarnel::testing::RecordingView;
using quarnel::testing::ScriptedComputer;
using quarnel::testing::ScriptedOpponent;
using Drop = GameController::Drop;

// Plays short games on a controller and compares its board, clocks, move list, record and hint
// with what the moves should leave. A test starts a game, drops the player's pieces, gives the
// script the computer's legs and calls OpponentTick, which plays one leg at a time. The legs must
// be set before the tick that asks for them. The opponent and the hints have separate scripts, so
// one can be held or counted without touching the other. Squares are (row, column) from 3 to 10,
// with the player's side 2 starting at the high rows.
struct HintView : RecordingView {
  int hintChanges = 0;
  void HintChanged() override { ++hintChanges; }
};

// The controller is declared after the view, clock, scripts and opponent it is given, so it is
// built after them and destroyed before them.
struct Fixture {
  HintView view;
  ScriptedComputer scripted;
  ScriptedComputer hints;
  FakeTime time;
  game::ComputerOpponent computer{scripted, 1};
  GameController game{view, computer, time};
  std::vector<std::pair<int, bool>> depthAsked;
  Fixture() {
    // The callback supplies the hint's search depth and logs its arguments. It captures this, so a
    // Fixture must stay where it was built.
    game.SetHintSearch(&hints, [this](int moveNumber, bool loaded) {
      depthAsked.emplace_back(moveNumber, loaded);
      return 9;
    });
  }
  void StartSingle(game::Side first) {
    // Set before the start, because the new game takes its opening side from this option.
    game.Options().firstCourse = first;
    game.StartGameMode(game::Mode::Single);
  }
};

// The computer's double jump over two men of the player's, after the
// player's step from (10, 3).
const std::array<const char*, 8> kComputerDoubleJump = {".x......", "..x.....", "...o....", "........",
                                                        ".....o..", "........", "........", "o......."};
// The player's double jump from (10, 3) over (9, 4) and (7, 6).
const std::array<const char*, 8> kPlayerDoubleJump = {".x......", "........", "........", "........",
                                                      "...x....", "........", ".x......", "o......."};

TEST(GameRecord, EveryJumpOfBothSidesIsKeptAndWrittenAsPdn) {
  Fixture f;
  f.StartSingle(game::Side::Player);
  const rules::Board start = BoardFromRows(kComputerDoubleJump);
  f.game.LoadGame({start, 2});
  ASSERT_EQ(f.game.DropPiece(10, 3, 9, 4), Drop::TurnOver);
  // One turn of two jumps: (4,5) takes (5,6) and lands on (6,7), then takes (7,8) and lands on
  // (8,9). It needs two ticks, yet must become a single turn in the record.
  f.scripted.legs = {{4, 5, 6, 7}, {6, 7, 8, 9}};
  f.game.OpponentTick();
  f.game.OpponentTick();
  ASSERT_EQ(f.game.SideToMove(), game::Side::Player);

  const rules::GameRecord& rec = f.game.Record();
  EXPECT_EQ(rec.start, start);
  EXPECT_EQ(rec.startSide, 2);
  EXPECT_EQ(rec.firstMover, 2);
  ASSERT_EQ(rec.turns.size(), 2u);
  EXPECT_EQ(rec.turns[0], (rules::Turn{2, {{10, 3, 9, 4}}}));
  EXPECT_EQ(rec.turns[1], (rules::Turn{1, {{4, 5, 6, 7}, {6, 7, 8, 9}}}));
  // The move list keeps the last jump only; the record replays to the board.
  EXPECT_EQ(rules::PositionAfter(rec, 2).board, f.game.Board());

  // No result is set here, so the text ends in "*", PDN's mark for a game without one.
  files::PdnGame pdn;
  pdn.record = rec;
  std::string text;
  for (const auto& line : files::PdnLines(pdn)) text += line + "\n";
  // Side 2 plays Black from row 10: (10,3) is 4, (9,4) 8; side 1's jump runs
  // (4,5) 27, (6,7) 18, (8,9) 9.
  EXPECT_NE(text.find("1. 4-8 27x18x9 *"), std::string::npos) << text;
  const auto read = files::ReadPdn(text, rec.firstMover);
  ASSERT_FALSE(read.error) << read.error->Message();
  EXPECT_EQ(read.games[0].record, rec);
}

TEST(TakeBack, ThePlayersTurnAndTheAnswerGoWithMoveListAndClocks) {
  Fixture f;
  f.StartSingle(game::Side::Player);
  EXPECT_FALSE(f.game.CanTakeBack());  // nothing played yet
  ASSERT_EQ(f.game.DropPiece(8, 3, 7, 4), Drop::TurnOver);
  f.scripted.legs = {{5, 4, 6, 5}};
  f.time.Advance(5);
  f.game.OpponentTick();
  // Copies, not references: the next two turns change the live board, list and clocks, and the
  // take-back is measured against these.
  const rules::Board afterFirst = f.game.Board();
  const files::MoveList listAfterFirst = f.game.MoveList();
  const std::string clocksAfterFirst = f.game.ClocksText();
  const double playerAfterFirst = f.game.PlayerTime().total;

  f.time.Advance(20);
  ASSERT_EQ(f.game.DropPiece(8, 5, 7, 6), Drop::TurnOver);
  // This leg jumps the man on (7,4) and lands on (8,3), so the take-back must also restore a
  // captured man.
  f.scripted.legs = {{6, 5, 8, 3}};
  f.time.Advance(7);
  f.game.OpponentTick();
  ASSERT_EQ(f.game.Record().turns.size(), 4u);
  ASSERT_NE(f.game.ClocksText(), clocksAfterFirst);
  ASSERT_TRUE(f.game.CanTakeBack());

  // Undoes two turns, the computer's answer and the player's move before it, so the record goes
  // from four to two and the player is to move again.
  f.game.TakeBack();
  EXPECT_EQ(f.game.Board(), afterFirst);
  EXPECT_EQ(f.game.MoveList().lines, listAfterFirst.lines);
  EXPECT_EQ(f.game.MoveNumber(), listAfterFirst.moveNumber);
  EXPECT_EQ(f.game.ClocksText(), clocksAfterFirst);
  EXPECT_TRUE(f.view.clocks.back().playerRunning);
  EXPECT_FALSE(f.view.clocks.back().opponentRunning);
  EXPECT_EQ(f.game.Record().turns.size(), 2u);
  EXPECT_EQ(f.game.SideToMove(), game::Side::Player);
  EXPECT_TRUE(f.game.CanPick(8, 5));

  // The player's time runs again from the take-back, not from before it.
  f.time.Advance(3);
  f.game.PlayerClockTick();
  // Clock totals are fractions of a day, so the tolerance of 1e-9 is below a tenth of a
  // millisecond.
  EXPECT_NEAR(f.game.PlayerTime().total, playerAfterFirst + 3 * game::kSecond, 1e-9);
  const double playerBefore = f.game.PlayerTime().total;
  f.game.TakeBack();  // back to the start of the game
  EXPECT_EQ(f.game.Board(), rules::Board::Start());
  // An empty move list already has four heading lines; the first move adds the fifth.
  EXPECT_EQ(f.game.MoveList().lines.size(), 4u);
  EXPECT_EQ(f.game.MoveNumber(), 1);
  EXPECT_TRUE(f.game.Record().turns.empty());
  EXPECT_FALSE(f.game.CanTakeBack());
  EXPECT_LT(f.game.PlayerTime().total, playerBefore);

  // The game goes on from there as a fresh one would.
  ASSERT_EQ(f.game.DropPiece(8, 3, 7, 4), Drop::TurnOver);
  f.scripted.legs = {{5, 4, 6, 3}};
  f.game.OpponentTick();
  // The letter comes from the column, with 3 as A, and the digit is 11 minus the row: (8,3) is A3
  // and (6,3) is A5.
  EXPECT_EQ(f.game.MoveList().lines.back(), "01. A3:B4 B6:A5");
}

TEST(TakeBack, ABegunCaptureOrAThinkingComputerGoesBackToTheTurnsStart) {
  Fixture f;
  f.StartSingle(game::Side::Player);
  const rules::Board start = BoardFromRows(kPlayerDoubleJump);
  f.game.LoadGame({start, 2});
  // The man takes (9,4) and lands on (8,5), from where (7,6) can still be taken. The turn is
  // therefore unfinished, but can already be taken back.
  ASSERT_EQ(f.game.DropPiece(10, 3, 8, 5), Drop::MustContinue);
  ASSERT_TRUE(f.game.CanTakeBack());
  f.game.TakeBack();
  EXPECT_EQ(f.game.Board(), start);
  EXPECT_TRUE(f.game.CanPick(10, 3));
  EXPECT_FALSE(f.game.CanPick(8, 5));

  ASSERT_EQ(f.game.DropPiece(10, 3, 8, 5), Drop::MustContinue);
  ASSERT_EQ(f.game.DropPiece(8, 5, 6, 7), Drop::TurnOver);
  EXPECT_EQ(f.game.Record().turns.back().legs.size(), 2u);
  // With hold set the script keeps its answer until Release, which leaves the controller thinking
  // when the take-back comes.
  f.scripted.hold = true;
  f.scripted.legs = {{3, 4, 4, 5}};
  f.game.OpponentTick();
  ASSERT_TRUE(f.game.Thinking());
  f.game.TakeBack();
  EXPECT_FALSE(f.game.Thinking());
  EXPECT_GE(f.scripted.cancels, 1);
  EXPECT_EQ(f.game.Board(), start);
  // The answer the computer finds afterwards belongs to a position that is gone.
  f.scripted.Release();
  // A tick after the late answer would reveal a leg that had been kept for later instead of
  // dropped.
  f.game.OpponentTick();
  EXPECT_EQ(f.game.Board(), start);
  EXPECT_EQ(f.game.SideToMove(), game::Side::Player);
  EXPECT_TRUE(f.game.Record().turns.empty());
}

TEST(Hint, TheComputersLegForThePlayerIsShownUntilThePlayerMoves) {
  Fixture f;
  f.StartSingle(game::Side::Player);
  const rules::Move wanted{8, 7, 7, 8};
  // The search sees the player's side as its own, on the turned board.
  f.hints.legs = {game::SwappedLeg(wanted)};
  ASSERT_TRUE(f.game.CanHint());
  f.game.Hint();
  ASSERT_EQ(f.hints.requests.size(), 1u);
  EXPECT_EQ(f.hints.requests[0].board, game::SwappedSides(rules::Board::Start()));
  EXPECT_EQ(f.hints.requests[0].itMax, 9);
  // The depth was asked for once, for move 1 of a game that was not loaded, and the 9 returned
  // became itMax.
  EXPECT_EQ(f.depthAsked, (std::vector<std::pair<int, bool>>{{1, false}}));
  ASSERT_TRUE(f.game.CurrentHint());
  EXPECT_EQ(*f.game.CurrentHint(), wanted);
  EXPECT_GE(f.view.hintChanges, 1);
  const int changes = f.view.hintChanges;
  // The move played differs from the hinted one, and the hint goes all the same.
  ASSERT_EQ(f.game.DropPiece(8, 3, 7, 4), Drop::TurnOver);
  EXPECT_FALSE(f.game.CurrentHint());
  EXPECT_GT(f.view.hintChanges, changes);
  EXPECT_FALSE(f.game.CanHint());  // the computer's turn
}

TEST(Hint, AHintStillSearchingIsCancelledWhenThePlayerMoves) {
  Fixture f;
  f.StartSingle(game::Side::Player);
  f.hints.hold = true;
  f.hints.legs = {game::SwappedLeg({8, 7, 7, 8})};
  f.game.Hint();
  EXPECT_TRUE(f.game.HintPending());
  ASSERT_EQ(f.game.DropPiece(8, 3, 7, 4), Drop::TurnOver);
  EXPECT_EQ(f.hints.cancels, 1);
  // Released after the move, so a late answer would show up as a hint for a position already left.
  f.hints.Release();
  EXPECT_FALSE(f.game.CurrentHint());
  EXPECT_FALSE(f.game.HintPending());
}

TEST(Hint, TheRealSearchFindsTheOnlyCapture) {
  Fixture f;
  game::ImmediateComputer engine;
  // Replaces the script set by the fixture. This engine answers before Hint returns, so the result
  // can be checked straight away.
  f.game.SetHintSearch(&engine, [](int, bool) { return 7; });
  f.StartSingle(game::Side::Player);
  f.game.LoadGame({BoardFromRows(kPlayerDoubleJump), 2});
  f.game.Hint();
  ASSERT_TRUE(f.game.CurrentHint());
  // The hint is the first jump of the capture, not its final square (6,7).
  EXPECT_EQ(*f.game.CurrentHint(), (rules::Move{10, 3, 8, 5}));
}

// Counted games: tournament, new player, club-rated, and a game against a
// person, where neither is offered and the calls change nothing.
TEST(TakeBackAndHint, RefusedInEveryCountedGame) {
  for (auto mode : {game::Mode::Member1, game::Mode::NewPlayer, game::Mode::ClubRated}) {
    Fixture f;
    f.game.StartGameMode(mode);  // without a club the computer opens
    f.scripted.legs = {{5, 4, 6, 3}};
    f.game.OpponentTick();
    ASSERT_EQ(f.game.DropPiece(8, 5, 7, 6), Drop::TurnOver);
    f.scripted.legs = {{5, 8, 6, 9}};
    f.game.OpponentTick();
    // Three turns have been played and the player is to move, so the refusals below come from the
    // mode and not from an empty record or the wrong turn.
    ASSERT_EQ(f.game.SideToMove(), game::Side::Player) << mode;
    EXPECT_FALSE(f.game.CanTakeBack()) << mode;
    EXPECT_FALSE(f.game.CanHint()) << mode;
    const rules::Board before = f.game.Board();
    f.game.TakeBack();
    f.game.Hint();
    EXPECT_EQ(f.game.Board(), before) << mode;
    EXPECT_TRUE(f.hints.requests.empty()) << mode;
    // The record is kept all the same, for the review and PDN.
    EXPECT_EQ(f.game.Record().turns.size(), 3u) << mode;
  }
  ScriptedOpponent person(true);
  Fixture f;
  // Mode::Single allows both against the computer, so here it is the person as opponent that rules
  // them out.
  f.game.StartNetworkGame(game::Mode::Single, person, game::Side::Player);
  ASSERT_EQ(f.game.DropPiece(8, 3, 7, 4), Drop::TurnOver);
  person.Says().OpponentLeg({5, 4, 6, 3});
  f.game.OpponentTick();
  ASSERT_EQ(f.game.SideToMove(), game::Side::Player);
  EXPECT_FALSE(f.game.CanTakeBack());
  EXPECT_FALSE(f.game.CanHint());
  f.game.TakeBack();
  EXPECT_EQ(f.game.Record().turns.size(), 2u);
}

}  // namespace
