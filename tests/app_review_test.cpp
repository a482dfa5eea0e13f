// SPDX-License-Identifier: GPL-3.0-or-later
// PDN, review, take-back and hint in the real main window, offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

#include "app/game_session.h"
#include "app/review_panel.h"
#include "app_fixture.h"
#include "board_view/controls/picture_box.h"
#include "board_view/geometry.h"
#include "engine/search.h"
#include "files/pdn.h"
#include "game/side_search.h"
#include "words/qt_words.h"

namespace {

using namespace quarnel;
using quarnel::testing::Program;
using quarnel::testing::ProgramFolder;

// Gives each test its own program on a temporary folder, taken past the splash with a game session
// attached. The members depend on each other in declaration order: the program is built on the
// folder, the session on the program's form, state and club, and the controller reference points
// into the session. Reordering them would use objects not yet built; destruction runs the other
// way round.
struct Window {
  ProgramFolder folder;
  Program p{folder};
  app::GameSession session{p.form, p.form, p.state, p.club};
  game::GameController& game = session.Controller();

  // The checks here are EXPECT, since gtest's ASSERT macros return from the function and cannot be
  // used in a constructor. A failed start is therefore reported, but the test body still runs.
  Window() {
    // Shown (offscreen) and active like a real window, so that its keys work.
    p.form.setAttribute(Qt::WA_DontShowOnScreen, false);
    p.form.SetGame(&session);
    EXPECT_TRUE(p.Start());
    p.form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&p.form));
    p.state.Settings().sound = false;
    p.state.Settings().voice = false;
    p.state.Settings().level = 7;
    p.ClickSplash();
    p.form.Timer1Control()->setInterval(2);
  }
  QListWidget* List() { return p.form.ReviewPanelControl()->List(); }
  // The cast picks the overload: a plain int does not convert to Qt::Key but would convert to the
  // char version of keyClick.
  void Key(int key) { QTest::keyClick(&p.form, static_cast<Qt::Key>(key)); }
};

// Four numbered moves make eight half-moves, and the closing * marks a game without a result.
constexpr const char* kOldFourteenth =
    "[Event \"Old Fourteenth\"]\n[Black \"Anna\"]\n[White \"Boris\"]\n"
    "1. 11-15 23-19 2. 8-11 22-17 3. 4-8 17-13 4. 15-18 24-20 *\n";

TEST(AppReview, AnOpenedPdnGameIsSteppedWithKeysAndValuedPositionByPosition) {
  Window w;
  const QString path = w.folder.Path() + "/old14.pdn";
  {
    // The enclosing block ends the QFile's life, which flushes and closes it before the session
    // reads the path.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kOldFourteenth);
  }
  ASSERT_TRUE(w.session.OpenPdnFile(path, [](const QStringList&) { return 0; }));
  // The expected boards come from a separate parse, not from the window. The record is copied out
  // because the parse result is a temporary that dies with this statement.
  const auto rec = files::ReadPdn(kOldFourteenth, rules::kSide2).games.at(0).record;
  ASSERT_TRUE(w.p.form.ReviewPanelControl()->isVisible());
  EXPECT_FALSE(w.p.form.Memo1Control()->isVisible());
  // Row k stands for the position after k half-moves, so eight half-moves need nine rows, with the
  // start at row 0.
  ASSERT_EQ(w.List()->count(), 9);
  EXPECT_EQ(w.List()->currentRow(), 8);
  EXPECT_EQ(w.p.form.ShownBoard(), rules::PositionAfter(rec, 8).board);
  // Only the beginning is compared, because a value is appended to the row text later.
  EXPECT_TRUE(w.List()->item(1)->text().startsWith("1. 11-15")) << w.List()->item(1)->text().toStdString();
  EXPECT_TRUE(w.List()->item(2)->text().startsWith("1... 23-19"));

  w.Key(Qt::Key_Home);
  EXPECT_EQ(w.List()->currentRow(), 0);
  EXPECT_EQ(w.p.form.ShownBoard(), rules::Board::Start());
  w.Key(Qt::Key_Right);
  w.Key(Qt::Key_Right);
  EXPECT_EQ(w.List()->currentRow(), 2);
  EXPECT_EQ(w.p.form.ShownBoard(), rules::PositionAfter(rec, 2).board);
  w.Key(Qt::Key_Left);
  EXPECT_EQ(w.p.form.ShownBoard(), rules::PositionAfter(rec, 1).board);
  QTest::mouseClick(w.p.form.ReviewPanelControl()->Button(3), Qt::LeftButton);
  EXPECT_EQ(w.List()->currentRow(), 8);

  // Every position gets its value, searched off the window's thread; each
  // is the engine's own value of that position at the review's depth.
  const QRegularExpression value(QStringLiteral("  [+-]\\d+\\.\\d"));
  // qWaitFor keeps the event loop running, so finished searches can reach the list while the test
  // waits.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (int i = 0; i < w.List()->count(); ++i)
          if (!value.match(w.List()->item(i)->text()).hasMatch()) return false;
        return true;
      },
      60000));
  // The values are the timed search's, which thinks for a time: an
  // independent search of the same position agrees within a fifth of a man.
  engine::Searcher searcher;
  // One even and one odd row, so each side is to move once and a sign wrong for just one of them
  // would show.
  for (int k : {0, 5}) {
    const rules::Position pos = rules::PositionAfter(rec, static_cast<std::size_t>(k));
    const double v = game::ValueForSide2(pos, searcher.Run(game::TimedSearchFor(pos, 0, 14)));
    const auto shown = value.match(w.List()->item(k)->text());
    ASSERT_TRUE(shown.hasMatch());
    // The match includes its two leading spaces, which are trimmed before the number is parsed.
    // The text carries a single decimal, so the tolerance also has to absorb rounding.
    EXPECT_NEAR(shown.captured(0).trimmed().toDouble(), v, 0.2) << k << ": " << w.List()->item(k)->text().toStdString();
  }

  // The opened game can be copied as it came, tags included.
  w.p.form.MCopyPdnControl()->trigger();
  EXPECT_TRUE(QApplication::clipboard()->text().contains("[White \"Boris\"]"));
  EXPECT_TRUE(QApplication::clipboard()->text().contains("4. 15-18 24-20 *"));

  // Leaving the review returns to the menu.
  w.Key(Qt::Key_Escape);
  EXPECT_FALSE(w.session.Reviewing());
  EXPECT_FALSE(w.p.form.ReviewPanelControl()->isVisible());
  EXPECT_FALSE(w.p.form.GameShown());
}

TEST(AppReview, ABadPdnFileIsRefusedWithGameAndMoveAndChangesNothing) {
  Window w;
  const QString path = w.folder.Path() + "/bad.pdn";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first game is readable; the second fails at 15-11, on the fourth line of the text. That
    // gives the game number 2 and line number 4 expected in the message.
    f.write("[Event \"1\"]\n1. 11-15 *\n[Event \"2\"]\n1. 11-15 23-19 2. 15-11 *\n");
  }
  int picks = 0;
  // The comma expression counts the call and then returns 0. The count must stay 0: the file is
  // refused before a game is asked for, although its first game is good.
  EXPECT_FALSE(w.session.OpenPdnFile(path, [&](const QStringList&) { return ++picks, 0; }));
  EXPECT_EQ(picks, 0);
  ASSERT_EQ(w.p.messages.size(), 1u);
  EXPECT_EQ(w.p.messages[0].first, quarnel::Word(words::Entry::PdnUnreadable) + "bad.pdn");
  EXPECT_EQ(w.p.messages[0].second, quarnel::Word(words::Entry::PdnGameNumber).arg(2) + ", " +
                                        quarnel::Word(words::Entry::PdnMoveNumber).arg("15-11") + " (" +
                                        quarnel::Word(words::Entry::PdnLineNumber).arg(4) +
                                        "): " + quarnel::Word(words::Entry::PdnIllegalMove));
  EXPECT_FALSE(w.session.Reviewing());
  EXPECT_FALSE(w.p.form.GameShown());

  // During a game in play nothing is opened: the game stays as it is.
  w.p.form.MGamePC1Control()->trigger();
  ASSERT_TRUE(w.game.GameActive());
  const rules::Board board = w.game.Board();
  {
    // WriteOnly truncates, so the path now holds a readable game and the refusal below can only
    // come from the game in play.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kOldFourteenth);
  }
  EXPECT_FALSE(w.session.OpenPdnFile(path, [](const QStringList&) { return 0; }));
  EXPECT_FALSE(w.session.Reviewing());
  EXPECT_EQ(w.game.Board(), board);
  EXPECT_EQ(w.game.GameResult(), game::Result::InPlay);
}

TEST(AppReview, TakeBackAndHintFromTheGameMenu) {
  Window w;
  w.p.form.MGamePC1Control()->trigger();
  ASSERT_TRUE(w.game.GameActive());
  // If the computer has the first turn, its move must be finished before the board and the list
  // are recorded, or the comparison after the take-back would start from the wrong position.
  if (w.game.SideToMove() == game::Side::Opponent) {
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.game.SideToMove() == game::Side::Player && !w.game.Thinking(); }, 30000));
  }
  const rules::Board before = w.game.Board();
  const auto moves = w.game.MoveList().lines.size();

  // The hint marks the leg's cells on the board picture.
  const QImage plain = w.p.form.Image1Control()->Picture();
  w.p.form.MHintControl()->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.game.CurrentHint().has_value(); }, 30000));
  // Copied, because playing the leg empties the controller's hint while its cells are still
  // needed.
  const rules::Move hint = *w.game.CurrentHint();
  const auto tl = board_view::CellTopLeft2D(w.p.form.Renderer().Theme(), hint.fromRow, hint.fromCol);
  // This point lies near the cell's left edge, halfway down. The limits below accept a range of
  // yellows rather than one exact colour. The flat-board geometry used here requires a flat theme.
  const QColor ring = w.p.form.Image1Control()->Picture().pixelColor(tl.x + 3, tl.y + 20);
  EXPECT_NE(w.p.form.Image1Control()->Picture(), plain);
  EXPECT_GT(ring.red(), 200);
  EXPECT_GT(ring.green(), 170);
  EXPECT_LT(ring.blue(), 90);

  // The player plays the hinted leg; the computer answers.
  ASSERT_EQ(w.game.DropPiece(hint.fromRow, hint.fromCol, hint.toRow, hint.toCol), game::GameController::Drop::TurnOver);
  EXPECT_FALSE(w.game.CurrentHint());
  const QColor after = w.p.form.Image1Control()->Picture().pixelColor(tl.x + 3, tl.y + 20);
  EXPECT_FALSE(after.red() > 200 && after.green() > 170 && after.blue() < 90);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.game.SideToMove() == game::Side::Player && !w.game.Thinking(); }, 30000));
  // Without a changed board the checks after the take-back would pass even if nothing had been
  // undone.
  ASSERT_NE(w.game.Board(), before);

  // Ctrl+Z takes both turns back.
  QTest::keyClick(&w.p.form, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.game.Board(), before);
  EXPECT_EQ(w.p.form.ShownBoard(), before);
  EXPECT_EQ(w.game.MoveList().lines.size(), moves);
  // Splitting an empty text still yields one element, so this equality relies on the move list
  // holding at least one line even before the first move.
  EXPECT_EQ(w.p.form.Memo1Control()->toPlainText().split('\n').size(), static_cast<int>(moves));
}

}  // namespace
