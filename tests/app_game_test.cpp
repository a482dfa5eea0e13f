// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games against the computer in the real main window, offscreen:
// the splash is left by a click, "Single game with PC" is chosen, and the
// player's legs are dragged with the mouse until the game ends; the result
// message is answered like a player would.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/endgames_status.h"
#include "app/game_session.h"
#include "app_fixture.h"
#include "board_view/controls/picture_box.h"
#include "board_view/controls/styled_button.h"
#include "board_view/geometry.h"
#include "board_view/nuv_label.h"
#include "dialogs/form_quest.h"
#include "files/move_list.h"
#include "question_answerer.h"
#include "rules/notation.h"
#include "rules/play.h"
#include "temp_dir.h"

namespace {

using namespace quarnel;
using quarnel::testing::Program;
using quarnel::testing::ProgramFolder;
using quarnel::testing::QuestionAnswerer;

// Clicks the way a player does: onto the button (which arms it), then press.
// The move goes straight to the button: a window kept off screen gets no
// pointer moves from the window system.
void ClickButton(board_view::StyledButton* b) {
  const QPointF at = b->rect().center();
  QMouseEvent move(QEvent::MouseMove, at, b->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(b, &move);
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

struct Match {
  ProgramFolder folder;
  Program p{folder};
  app::GameSession session{p.form, p.form, p.state, p.club};
  game::GameController& game = session.Controller();

  Match() {
    // Shown (offscreen) like a real window, so that the dialogs it owns come
    // up over it and take the pointer.
    p.form.setAttribute(Qt::WA_DontShowOnScreen, false);
    p.form.SetGame(&session);
    EXPECT_TRUE(p.Start());
    p.state.Settings().sound = false;
    p.state.Settings().voice = false;
    p.state.Settings().level = 7;
    p.ClickSplash();
    // The computer answers at the next tick; the test does not wait a second for it.
    p.form.Timer1Control()->setInterval(2);
  }

  QPoint CellCentre(int row, int col) {
    const int theme = p.form.Renderer().Theme();
    const auto tl = board_view::CellTopLeft2D(theme, row, col);
    return {tl.x + 20, tl.y + 20};
  }

  void Drag(int fromRow, int fromCol, int toRow, int toCol) {
    QWidget* board = p.form.Image1Control();
    const QPoint from = CellCentre(fromRow, fromCol), to = CellCentre(toRow, toCol);
    QTest::mousePress(board, Qt::LeftButton, {}, from);
    QTest::mouseMove(board, (from + to) / 2);
    QTest::mouseMove(board, to);
    QTest::mouseRelease(board, Qt::LeftButton, {}, to);
  }

  bool WaitForPlayer() {
    return QTest::qWaitFor(
        [&] {
          return !game.GameActive() || game.GameResult() != game::Result::InPlay ||
                 (game.SideToMove() == game::Side::Player && !game.Thinking());
        },
        10000);
  }

  // Plays the first legal leg of each of the player's turns, trying an
  // illegal drop first now and then, until the game is over.
  void PlayToTheEnd() {
    int turns = 0;
    while (game.GameActive() && game.GameResult() == game::Result::InPlay && turns < 400) {
      ASSERT_TRUE(WaitForPlayer());
      if (!game.GameActive() || game.GameResult() != game::Result::InPlay) break;
      rules::Position expected{game.Board(), 2, game.Movable()};
      rules::Move leg;
      rules::ForEachLeg(expected.board, expected.movable, 2, [&](int, const rules::Move& m) {
        leg = m;
        return false;
      });
      ASSERT_NE(leg.fromRow, 0);
      if (turns % 5 == 0) {
        // Back onto its own square: refused, nothing changes.
        Drag(leg.fromRow, leg.fromCol, leg.fromRow, leg.fromCol);
        ASSERT_EQ(game.Board(), expected.board);
        ASSERT_EQ(game.SideToMove(), game::Side::Player);
      }
      const auto linesBefore = game.MoveList().lines.size();
      Drag(leg.fromRow, leg.fromCol, leg.toRow, leg.toCol);
      const bool passed = rules::PlayLeg(expected, leg);
      ASSERT_EQ(game.Board(), expected.board);
      if (passed) {
        ++turns;
        // The leg is in the move list, named as the player sees it.
        const std::string legText =
            rules::SquareName(leg.fromRow, leg.fromCol, game::SideNumber(game.PlayerColour())).Text() + ":" +
            rules::SquareName(leg.toRow, leg.toCol, game::SideNumber(game.PlayerColour())).Text();
        // The first mover opens a line, the second completes it.
        const std::size_t added = game.PlayerColour() == game::Side::Player ? 1 : 0;
        ASSERT_EQ(game.MoveList().lines.size(), linesBefore + added);
        const std::string& line = game.MoveList().lines.back();
        ASSERT_GE(line.size(), legText.size());
        EXPECT_EQ(line.substr(line.size() - legText.size()), legText);
        if (turns == 1) {
          // The player's first turn is not charged.
          EXPECT_EQ(p.form.NuvLabelScoreControl()->Caption().left(7), "0:00:00");
        }
      }
    }
  }
};

TEST(SingleGame, PlayedToTheEndByDraggingPiecesThenBackToTheMenu) {
  Match m;
  ASSERT_EQ(m.p.form.CurrentScene(), app::TForm1::Scene::Menu);
  m.p.form.MGamePC1Control()->trigger();
  ASSERT_EQ(m.p.form.CurrentScene(), app::TForm1::Scene::Game);
  EXPECT_EQ(m.game.SideToMove(), game::Side::Player);
  EXPECT_EQ(m.p.form.Memo1Control()->toPlainText().split('\n').value(2), "You/Computer");

  QuestionAnswerer toMenu(2);  // "To menu" on the result
  m.PlayToTheEnd();
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.p.form.CurrentScene() == app::TForm1::Scene::Menu; }, 5000));
  ASSERT_FALSE(toMenu.shown.empty());
  const int result = toMenu.shown.back();
  EXPECT_TRUE(result == game::msg::Won || result == game::msg::Lost || result == game::msg::Drawn) << result;
  EXPECT_FALSE(m.game.GameActive());
  EXPECT_TRUE(m.p.form.MGamePC1Control()->isEnabled());
  EXPECT_FALSE(m.p.form.MExitMControl()->isEnabled());
}

TEST(SingleGame, OkKeepsTheFinalPositionAndToMenuLeavesWithoutAQuestion) {
  Match m;
  m.p.state.Settings().firstCourse = 1;  // the computer opens
  m.p.form.MGamePC1Control()->trigger();
  ASSERT_TRUE(m.WaitForPlayer());
  EXPECT_EQ(m.game.MoveList().lines.size(), 5u);
  EXPECT_EQ(m.game.MoveNumber(), 1);

  {
    QuestionAnswerer ok(1);
    m.PlayToTheEnd();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ok.shown.empty(); }, 5000));
  }
  const rules::Board final = m.game.Board();
  EXPECT_TRUE(m.game.GameActive());
  EXPECT_EQ(m.p.form.CurrentScene(), app::TForm1::Scene::Game);
  EXPECT_FALSE(m.p.form.CButtonsControl()[1]->isEnabled());  // no surrender after the end
  // The board stays as it ended; the clocks have stopped.
  const QString clocks = m.p.form.NuvLabelScoreControl()->Caption();
  QTest::qWait(1100);  // a clock tick that should change nothing
  EXPECT_EQ(m.p.form.NuvLabelScoreControl()->Caption(), clocks);
  EXPECT_EQ(m.game.Board(), final);
  ASSERT_TRUE(m.p.form.CButtonsControl()[5]->isEnabled());
  ASSERT_TRUE(m.p.form.CButtonsControl()[5]->isVisible());
  ClickButton(m.p.form.CButtonsControl()[5]);  // "To menu": the game is over, nothing to ask
  EXPECT_EQ(m.p.form.CurrentScene(), app::TForm1::Scene::Menu);
}

}  // namespace

namespace {

TEST(SingleGame, ANewLevelAppliesFromTheComputersNextSearch) {
  Match m;
  m.p.form.MGamePC1Control()->trigger();
  QuestionAnswerer ok(1);
  for (int turn = 0; turn < 3 && m.game.GameResult() == game::Result::InPlay; ++turn) {
    ASSERT_TRUE(m.WaitForPlayer());
    rules::Move leg;
    rules::ForEachLeg(m.game.Board(), m.game.Movable(), 2, [&](int, const rules::Move& l) {
      leg = l;
      return false;
    });
    if (turn == 2) {
      // The options dialog changes the setting and tells the window.
      m.p.state.Settings().level = 9;
      m.p.form.LevelChanged(9);
    }
    m.Drag(leg.fromRow, leg.fromCol, leg.toRow, leg.toCol);
    ASSERT_TRUE(m.WaitForPlayer());
    if (m.game.GameResult() != game::Result::InPlay) GTEST_SKIP() << "the game ended early";
    EXPECT_EQ(m.session.Computer().ItMax(), turn == 2 ? 9 : 7) << "turn " << turn;
  }
}

// The endgame databases are asked for when the master is to play, not for
// the classic levels; what the options then say follows their making.
TEST(SingleGame, TheMasterAsksForTheEndgamesAndTheOptionsTellHowFarTheyAre) {
  Match m;
  int asked = 0;
  m.session.SetEndgamesNeeded([&asked] { ++asked; });
  m.session.SyncOptions();
  EXPECT_EQ(asked, 0);
  m.p.state.Settings().masterLevel = true;
  m.session.SyncOptions();
  EXPECT_EQ(asked, 1);

  const auto kept = engine::egdb::Shared();
  engine::egdb::SetShared(nullptr);
  quarnel::testing::TempDir dir;
  engine::egdb::Builder builder(dir.path().string(), 3);
  EXPECT_EQ(app::EndgamesStatus(builder).text, "Endgames: built at the master's first game");
  EXPECT_TRUE(app::EndgamesStatus(builder).hint.contains(QString::fromStdString(dir.path().string())));
  m.session.SetEndgamesNeeded([&builder] { builder.Start(); });
  m.session.SyncOptions();
  ASSERT_TRUE(builder.WaitUntilDone(std::chrono::seconds(60)));
  EXPECT_EQ(app::EndgamesStatus(builder).text, "Endgames: ready, up to 3 pieces");
  engine::egdb::SetShared(kept);
}

}  // namespace

#include "dialogs/form_info.h"
#include "dialogs/form_pw.h"
#include "dialogs/form_table.h"
#include "files/history_logs.h"
#include "qt_test_helpers.h"

namespace {

using quarnel::testing::PressKeyOn;
using quarnel::testing::WhenShown;

TEST(Tournament, ANewPlayerJoinsTheClubThroughItsWindowsAndKeepsTheScore) {
  Match m;
  WhenShown<dialogs::TFormTable>([](dialogs::TFormTable* table) {
    WhenShown<dialogs::TFormPw>([](dialogs::TFormPw* pw) {
      pw->Edit1->clear();
      QTest::keyClicks(pw->Edit1, "Mila");
      QTest::keyClicks(pw->Edit2, "m1");
      QTest::keyClicks(pw->Edit3, "m1");
      QTest::keyClick(pw->Edit3, Qt::Key_Return);  // Enter acts as Ok
    });
    PressKeyOn(table->CButtonX);  // "New player"
  });
  m.p.form.MGamePCTControl()->trigger();
  ASSERT_EQ(m.p.form.CurrentScene(), app::TForm1::Scene::Game);
  EXPECT_EQ(m.game.GameMode(), game::Mode::NewPlayer);
  EXPECT_EQ(m.game.PlayerColour(), game::Side::Opponent);  // a new player's first game: the computer opens
  EXPECT_EQ(m.game.OwnName(), "Mila");
  // The session entered the new player the welcome dialog reported.
  EXPECT_EQ(m.p.state.ClubLog().table[6].name, "Mila");
  EXPECT_EQ(m.p.state.ClubLog().table[6].password, "m1   ");
  EXPECT_TRUE(m.p.form.CButtonsControl()[0]->isEnabled());  // the score in a tournament game

  // The computer opens; then the player gives up.
  ASSERT_TRUE(m.WaitForPlayer());
  QuestionAnswerer yes(1);
  ClickButton(m.p.form.CButtonsControl()[1]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.game.GameResult() != game::Result::InPlay; }, 5000));
  EXPECT_EQ(yes.shown.front(), game::msg::Surrender);

  // Mila is a member now, in memory and in the sealed club file.
  const files::PlayerRecord& mila = m.p.state.ClubLog().table[1];
  EXPECT_EQ(mila.name, "Mila");
  EXPECT_EQ(mila.penalties, 1);
  EXPECT_EQ(mila.rating, 1185);
  const std::string clubFile = m.folder.File("Quarnel.clb");
  ASSERT_EQ(files::CheckLog(clubFile, files::LogKind::Club), files::LogCheck::Valid);
  auto read = files::ReadClubLog(clubFile);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->table[1], mila);
  EXPECT_EQ(m.game.GameMode(), game::Mode::NewPlayer);
}

}  // namespace

#include <QListWidget>
#include <QRadioButton>
#include <QTcpServer>

namespace {

// A port nobody listens on just now.
quint16 FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// The cell's centre shows the piece of `code` as that window draws it.
bool ShowsPiece(Match& m, int row, int col, int code) {
  const QImage shown = m.p.form.Image1Control()->grab().toImage();
  const QPoint centre = m.CellCentre(row, col);
  const int colour = game::SideNumber(m.game.PlayerColour());
  const QImage& piece = m.p.form.Renderer().PiecePicture(board_view::SlotOfCode(code, colour), code >= 3);
  return shown.pixel(centre) == piece.pixel(20, 20);
}

// Two copies of the program in one process: the first creates a single
// network game through its welcome dialog, the second joins it; each makes
// a leg by dragging, and the other shows it.
TEST(NetworkGameWindows, TwoProgramsMeetThroughTheWelcomeDialogAndPlay) {
  Match server, client;
  const quint16 port = FreePort();
  int stage = 0;
  QTimer driver;
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* pw = qobject_cast<dialogs::TFormPw*>(QApplication::activeModalWidget());
    if (!pw || !pw->isVisible()) return;
    if (stage == 0 && pw == server.session.WelcomeWindow()) {
      stage = 1;
      pw->Edit1->clear();
      QTest::keyClicks(pw->Edit1, "Sam");
      pw->Edit3->clear();
      QTest::keyClicks(pw->Edit3, QString::number(port));
      ClickButton(pw->CButton1);  // the server listens and waits
      QTimer::singleShot(0, [&] { client.p.form.MGameNet1Control()->trigger(); });
    } else if (stage == 1 && pw == client.session.WelcomeWindow()) {
      stage = 2;
      pw->Edit1->clear();
      QTest::keyClicks(pw->Edit1, "Cleo");
      pw->RadioClient->click();
      pw->Edit2->clear();
      QTest::keyClicks(pw->Edit2, "127.0.0.1");
      pw->Edit3->clear();
      QTest::keyClicks(pw->Edit3, QString::number(port));
      ClickButton(pw->CButton1);  // the client connects; the handshake closes both
    }
  });
  driver.start(10);
  server.p.form.MGameNet1Control()->trigger();
  driver.stop();
  ASSERT_EQ(stage, 2);
  ASSERT_TRUE(server.game.GameActive());
  ASSERT_TRUE(client.game.GameActive());
  EXPECT_TRUE(server.game.NetworkGame());
  EXPECT_EQ(server.game.OpponentName(), "Cleo");
  EXPECT_EQ(client.game.OpponentName(), "Sam");
  EXPECT_EQ(server.game.PlayerColour(), game::Side::Player);  // the server moves first
  EXPECT_EQ(client.game.PlayerColour(), game::Side::Opponent);
  EXPECT_TRUE(server.p.form.Memo2Control()->isVisible());  // the chat list of a network game
  EXPECT_EQ(server.p.state.Settings().peerPort, std::to_string(port));

  server.Drag(8, 3, 7, 4);
  ASSERT_EQ(server.game.SideToMove(), game::Side::Opponent);
  // The client shows the leg turned by half a turn: from (5,10) to (6,9).
  ASSERT_TRUE(client.WaitForPlayer());
  EXPECT_EQ(client.game.Board().at(6, 9), rules::Man1);
  EXPECT_EQ(client.game.Board().at(5, 10), rules::Empty);
  EXPECT_TRUE(ShowsPiece(client, 6, 9, rules::Man1));
  EXPECT_FALSE(ShowsPiece(client, 5, 10, rules::Man1));

  client.Drag(8, 5, 7, 6);
  ASSERT_TRUE(server.WaitForPlayer());
  EXPECT_EQ(server.game.Board().at(6, 7), rules::Man1);
  EXPECT_TRUE(ShowsPiece(server, 6, 7, rules::Man1));
  EXPECT_EQ(server.game.MoveList().lines.back(), client.game.MoveList().lines.back());

  // A chat line typed on one side shows on the other.
  QTest::keyClicks(client.p.form.Edit1Control(), "hi Sam");
  QTest::keyClick(client.p.form.Edit1Control(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.p.form.Memo2Control()->count() == 1; }, 5000));
  EXPECT_EQ(server.p.form.Memo2Control()->item(0)->text(), "hi Sam");
  EXPECT_EQ(client.p.form.Memo2Control()->count(), 1);
}

}  // namespace
