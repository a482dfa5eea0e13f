// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the offscreen platform, run on a temporary program
// folder: the start-up and its stop on a damaged or missing history log, the
// splash and leaving it by a click, the menu scene, the game screen in a
// flat and a perspective theme (checked by its pixels), going back to the
// menu, and the settings written on closing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <utility>
#include <vector>

#include "app/client_area.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "board_view/asset_store.h"
#include "board_view/controls/animated_picture.h"
#include "board_view/controls/picture_box.h"
#include "board_view/controls/styled_button.h"
#include "board_view/geometry.h"
#include "board_view/nuv_label.h"
#include "board_view/rendering.h"
#include "board_view/sound_board.h"
#include "board_view/splash.h"
#include "files/history_logs.h"
#include "files/settings.h"
#include "game_fakes.h"
#include "temp_dir.h"
#include "words/words.h"

namespace {

using quarnel::app::TForm1;
using quarnel::testing::InTheRoom;
using quarnel::testing::Program;
using quarnel::testing::ProgramFolder;

// How long a test waits for what the window does on its timers: generous,
// since a busy machine may run them late; a passing test never waits it out.
constexpr int kWaitMs = 10000;

namespace bv = quarnel::board_view;
namespace files = quarnel::files;

QImage Argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// ---- start-up ------------------------------------------------------------------

TEST(StartUp, ADamagedClubFileIsAnnouncedAndTheProgramCloses) {
  ProgramFolder folder;
  // A changed character breaks the seal.
  std::string club = folder.Dir().Read("Quarnel.clb");
  club[3] = club[3] == 'x' ? 'y' : 'x';
  folder.Dir().Write("Quarnel.clb", club);
  ASSERT_NE(files::CheckLog(folder.File("Quarnel.clb"), files::LogKind::Club), files::LogCheck::Valid);

  Program p(folder);
  QSignalSpy failed(&p.form, &TForm1::startupFailed);
  EXPECT_FALSE(p.Start());
  EXPECT_TRUE(p.form.StartupFailed());
  EXPECT_EQ(failed.count(), 1);
  ASSERT_EQ(p.messages.size(), 1u);
  // The message names the file with its full path: the player has to find it.
  EXPECT_EQ(p.messages[0].first,
            "The file is incorrect or is absent: " + QString::fromStdString(folder.File("Quarnel.clb")));
  EXPECT_FALSE(p.form.isVisible());
  // The club file is left exactly as it was found.
  EXPECT_EQ(folder.Dir().Read("Quarnel.clb"), club);
  // A click on the closing window does not open the menu.
  p.ClickSplash();
  EXPECT_EQ(p.form.CurrentScene(), TForm1::Scene::Splash);
}

TEST(StartUp, AMissingNetworkHistoryStopsTheStartToo) {
  ProgramFolder folder;
  std::filesystem::remove(folder.File("Quarnel.net"));
  Program p(folder);
  EXPECT_FALSE(p.Start());
  ASSERT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(p.messages[0].first,
            "The file is incorrect or is absent: " + QString::fromStdString(folder.File("Quarnel.net")));
}

TEST(StartUp, AGoodStartShowsTheSplashWithTheMenusOffAndWritesTheSettings) {
  ProgramFolder folder;
  Program p(folder);
  ASSERT_TRUE(p.Start());
  EXPECT_TRUE(p.messages.empty());
  EXPECT_EQ(p.form.CurrentScene(), TForm1::Scene::Splash);
  EXPECT_FALSE(p.form.MGameControl()->menuAction()->isEnabled());
  EXPECT_FALSE(p.form.MClubControl()->menuAction()->isEnabled());
  EXPECT_FALSE(p.form.MHelpControl()->menuAction()->isEnabled());
  EXPECT_TRUE(p.form.Timer2Control()->isActive());
  EXPECT_EQ(p.form.Timer2Control()->interval(), 30);
  EXPECT_EQ(p.form.centralWidget()->size(), QSize(900, 600));
  EXPECT_EQ(p.form.windowTitle(), "Quarnel");
  EXPECT_TRUE(std::filesystem::exists(folder.File("Quarnel.cfg")));
  EXPECT_TRUE(p.form.Sounds().SpeechAvailable());
}

TEST(StartUp, TheSplashIsWhatTheClientAreaShowsAndItAnimates) {
  ProgramFolder folder;
  Program p(folder);
  ASSERT_TRUE(p.Start());
  const QImage first = p.form.RenderClientArea();
  EXPECT_EQ(first.pixel(20, 20), qRgb(0, 0, 0));
  EXPECT_EQ(first.pixel(160, 300), qRgb(192, 192, 192));
  const QImage logo = Argb(bv::BuiltinPicture("Logo"));
  EXPECT_EQ(first.pixel(418 + 32, 328 + 32), logo.pixel(32, 32));
  // The timer moves the sprites along.
  const QPoint before = p.form.Splash()->SpritePositions()[0];
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.form.Splash()->SpritePositions()[0].x() > before.x(); }, kWaitMs));
  EXPECT_NE(p.form.RenderClientArea(), first);
}

TEST(StartUp, WithoutTheSpeechPackTheVoiceIsSwitchedOffForGood) {
  ProgramFolder folder(false);
  Program p(folder);
  ASSERT_TRUE(p.Start());
  ASSERT_EQ(p.messages.size(), 1u);
  EXPECT_EQ(p.messages[0].first, "Can`t find NuvBSpeech2.rcc");
  EXPECT_TRUE(p.form.VoiceLocked());
  EXPECT_FALSE(p.form.Sounds().VoiceOn());
  EXPECT_FALSE(files::ReadSettings(folder.File("Quarnel.cfg")).settings.voice);
}

TEST(StartUp, TheMenusSpeakTheLanguageOfTheSettings) {
  ProgramFolder folder;
  files::Settings s;
  s.language = 1;
  ASSERT_FALSE(files::WriteSettings(folder.File("Quarnel.cfg"), s));
  Program p(folder);
  ASSERT_TRUE(p.Start());
  EXPECT_EQ(p.form.MGameControl()->title(), QString::fromUtf8("Игра"));
  EXPECT_EQ(p.form.MGamePC1Control()->text(), QString::fromStdString(std::string(quarnel::words::WordIn(15, 1))));
  EXPECT_EQ(p.form.RxGIFAnExitControl()->toolTip(), QString::fromStdString(std::string(quarnel::words::WordIn(29, 1))));
}

// ---- the menu scene --------------------------------------------------------------

TEST(MenuScene, AClickEndsTheSplashAndShowsTheRoom) {
  InTheRoom room;
  ASSERT_TRUE(room.started);
  Program& p = room.p;
  EXPECT_EQ(p.form.CurrentScene(), TForm1::Scene::Menu);
  EXPECT_FALSE(p.form.GameShown());
  EXPECT_FALSE(p.form.Timer2Control()->isActive());
  EXPECT_EQ(p.form.Splash(), nullptr);

  EXPECT_TRUE(p.form.MGameControl()->menuAction()->isEnabled());
  EXPECT_TRUE(p.form.MGamePC1Control()->isEnabled());
  EXPECT_TRUE(p.form.MExitControl()->isEnabled());
  EXPECT_FALSE(p.form.MWonControl()->isEnabled());
  EXPECT_FALSE(p.form.MExitMControl()->isEnabled());
  EXPECT_FALSE(p.form.MScoreControl()->isEnabled());

  EXPECT_TRUE(p.form.RxGIFAnKaminControl()->isVisible());
  EXPECT_TRUE(p.form.RxGIFAnKaminControl()->IsAnimating());
  EXPECT_FALSE(p.form.RxGIFAnLampControl()->isVisible());
  EXPECT_TRUE(p.form.RxGIFAnLampControl()->IsAnimating());
  EXPECT_TRUE(p.form.RxGIFAnExitControl()->isVisible());
  EXPECT_FALSE(p.form.RxGIFAnExitControl()->IsAnimating());
  EXPECT_EQ(p.form.RxGIFAnExitControl()->Frame(), 7);
  EXPECT_EQ(p.form.RxGIFAnPCLControl()->Frame(), 5);
  EXPECT_EQ(p.form.RxGIFAnPCLControl()->pos(), QPoint(355, 368));
  EXPECT_EQ(p.form.RxGIFAnPCLControl()->toolTip(), "Single game with PC");
  EXPECT_TRUE(p.form.ImCaptControl()->isVisible());
  EXPECT_EQ(p.form.ImCaptControl()->geometry(), QRect(150, 5, 600, 60));
  EXPECT_TRUE(p.form.ImWTControl()->isVisible());
  EXPECT_EQ(p.form.ImWTControl()->geometry(), QRect(837, 5, 48, 48));
  EXPECT_EQ(p.form.ImGPControl()->geometry(), QRect(731, 270, 48, 48));

  // Where no object stands the room's background shows.
  const QImage shown = p.form.RenderClientArea();
  const QImage background = bv::BuiltinPicture("FonB", "jpg").convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(400, 200), background.pixel(400, 200));
  EXPECT_EQ(shown.pixel(700, 150), background.pixel(700, 150));
}

TEST(MenuScene, ThePicturesOfTheRoomAreItsCommands) {
  ProgramFolder folder;
  Program p(folder);
  ASSERT_TRUE(p.Start());
  p.PlugGame();
  p.ClickSplash();
  QTest::mouseClick(p.form.RxGIFAnPCLControl(), Qt::LeftButton, {}, QPoint(30, 45));
  EXPECT_EQ(p.form.CurrentScene(), TForm1::Scene::Game);
}

TEST(MenuScene, AStillObjectComesAliveUnderThePointer) {
  InTheRoom room;
  ASSERT_TRUE(room.started);
  Program& p = room.p;
  bv::AnimatedPicture* options = p.form.RxGIFAnOptionsControl();
  ASSERT_EQ(options->Frame(), 5);
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QApplication::sendEvent(options, &enter);
  EXPECT_TRUE(options->IsAnimating());
  EXPECT_TRUE(QTest::qWaitFor([&] { return options->Frame() != 5; }, kWaitMs)) << "the animation runs";
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(options, &leave);
  EXPECT_FALSE(options->IsAnimating());
  EXPECT_EQ(options->Frame(), 5);
}

// ---- the game screen --------------------------------------------------------------

// The window pixel at the centre of the cell's box is the piece's centre.
void ExpectPieceOnCell(Program& p, const QImage& shown, int row, int col, int code) {
  const int theme = p.form.Renderer().Theme();
  const QRect board = p.form.Image1Control()->geometry();
  QPoint centre;
  if (bv::BoardThemeAt(theme).Is3D()) {
    const bv::PixelPoint box = bv::CellBox3D(theme, col, row);
    centre = board.topLeft() + QPoint(box.x + 20, box.y + 20);
  } else {
    const bv::PixelPoint corner = bv::CellTopLeft2D(theme, row, col);
    centre = board.topLeft() + QPoint(corner.x + 20, corner.y + 20);
  }
  const QImage& piece = p.form.Renderer().PiecePicture(
      bv::SlotOfCode(code, quarnel::game::SideNumber(p.form.ShownPlayerColour())), code == 3 || code == 4);
  EXPECT_EQ(shown.pixel(centre), piece.pixel(20, 20)) << row << " " << col;
}

TEST(GameScreen, AFlatBoardSitsInTheMiddleWithItsPiecesOnTheirCells) {
  ProgramFolder folder;
  Program p(folder);
  ASSERT_TRUE(p.Start());
  p.PlugGame();
  p.ClickSplash();
  p.form.MGamePC1Control()->trigger();
  ASSERT_EQ(p.form.CurrentScene(), TForm1::Scene::Game);
  EXPECT_TRUE(p.form.GameShown());
  EXPECT_EQ(p.form.Image1Control()->geometry(), QRect(278, 80, 344, 344));
  EXPECT_TRUE(p.form.CButtonsControl()[5]->isVisible());
  EXPECT_EQ(p.form.CButtonsControl()[0]->pos(), QPoint(69, 250));
  EXPECT_EQ(p.form.CButtonsControl()[5]->text(), "To menu");
  EXPECT_EQ(p.form.ImageStatControl()->geometry(), QRect(278, 477, 344, 70));
  EXPECT_TRUE(p.form.ImCaptControl()->isVisible());
  EXPECT_FALSE(p.form.RxGIFAnKaminControl()->isVisible());
  EXPECT_FALSE(p.form.ImWTControl()->isVisible());

  // The commands of a single game against the computer.
  EXPECT_FALSE(p.form.MGamePC1Control()->isEnabled());
  EXPECT_TRUE(p.form.MWonControl()->isEnabled());
  EXPECT_FALSE(p.form.MNihControl()->isEnabled());
  EXPECT_EQ(p.form.MNihControl()->text(), "To agree on a drawn game");
  EXPECT_TRUE(p.form.MLoadControl()->isEnabled());
  EXPECT_TRUE(p.form.MExitMControl()->isEnabled());
  EXPECT_FALSE(p.form.MScoreControl()->isEnabled());
  EXPECT_FALSE(p.form.CButtonsControl()[0]->isEnabled());
  EXPECT_FALSE(p.form.CButtonsControl()[2]->isEnabled());

  const QImage shown = p.form.RenderClientArea();
  ExpectPieceOnCell(p, shown, 3, 4, 1);
  ExpectPieceOnCell(p, shown, 5, 10, 1);
  ExpectPieceOnCell(p, shown, 8, 3, 2);
  ExpectPieceOnCell(p, shown, 10, 9, 2);
  // Under the strip's top row: the player's twelve small men.
  const QImage smallMan = Argb(p.form.Renderer().SmallPiecePicture(bv::Slot::White, false));
  EXPECT_EQ(shown.pixel(278 + 12, 477 + 5 + 12), smallMan.pixel(12, 12));
}

TEST(GameScreen, APerspectiveBoardSitsLeftWithItsPiecesStandingInTheirCells) {
  ProgramFolder folder;
  files::Settings s;
  s.boardTheme = 12;
  ASSERT_FALSE(files::WriteSettings(folder.File("Quarnel.cfg"), s));
  Program p(folder);
  ASSERT_TRUE(p.Start());
  EXPECT_TRUE(p.messages.empty());
  p.ClickSplash();
  p.form.ShowGameScene(quarnel::game::Mode::Single, false, quarnel::game::Side::Opponent);
  ASSERT_EQ(p.form.Renderer().Theme(), 12);
  EXPECT_EQ(p.form.Image1Control()->geometry(), QRect(10, 80, 566, 344));
  EXPECT_FALSE(p.form.CButtonsControl()[0]->isVisible());
  EXPECT_TRUE(p.form.ImCaptControl()->isVisible());
  EXPECT_EQ(p.form.RxGIFAn1Control()->pos(), QPoint(586, 80));
  const QImage shown = p.form.RenderClientArea();
  for (int col = 3; col <= 10; ++col) {
    if ((3 + col) % 2 == 1) ExpectPieceOnCell(p, shown, 3, col, 1);
    if ((10 + col) % 2 == 1) ExpectPieceOnCell(p, shown, 10, col, 2);
  }
  // Around the perspective board the window's gradient shows through.
  const QImage gradientCorner = shown.copy(12, 82, 1, 1);
  EXPECT_EQ(qRed(gradientCorner.pixel(0, 0)), qRed(shown.pixel(5, 82)));
}

// The player's side gets ahead: its figure (the white slot's, on the right
// with colour 2) plays up to its peak frame and stops there.
TEST(GameScreen, TheLeadersFigurePlaysToItsPeakWhenTheBalanceTurns) {
  InTheRoom room;
  ASSERT_TRUE(room.started);
  Program& p = room.p;
  p.form.ShowGameScene(quarnel::game::Mode::Single, false, quarnel::game::Side::Player);
  EXPECT_FALSE(p.form.RxGIFAn1Control()->IsAnimating());
  EXPECT_FALSE(p.form.RxGIFAn2Control()->IsAnimating());
  quarnel::rules::Board b = quarnel::rules::Board::Start();
  b.at(3, 4) = quarnel::rules::Empty;  // side 1 has lost a man
  p.form.ShowPosition(b);
  EXPECT_FALSE(p.form.RxGIFAn1Control()->IsAnimating());
  EXPECT_TRUE(p.form.RxGIFAn2Control()->IsAnimating());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !p.form.RxGIFAn2Control()->IsAnimating(); }, kWaitMs))
      << "it stops at its peak";
  EXPECT_EQ(p.form.RxGIFAn2Control()->Frame(), 4);
}

// The options dialog changes theme, pieces and scheme in the middle of a
// game: the screen follows at once.
TEST(GameScreen, ANewThemePieceSetAndSchemeTakeEffectDuringAGame) {
  InTheRoom room;
  ASSERT_TRUE(room.started);
  Program& p = room.p;
  p.form.ShowGameScene(quarnel::game::Mode::Single, false, quarnel::game::Side::Player);
  p.form.LoadBoardTheme(16);
  p.form.RelayoutGameScreen();
  EXPECT_EQ(p.form.Image1Control()->geometry(), QRect(10, 80, 695, 409));
  p.form.ChangePieceSet(2);
  QImage shown = p.form.RenderClientArea();
  ExpectPieceOnCell(p, shown, 3, 4, 1);
  ExpectPieceOnCell(p, shown, 10, 3, 2);
  EXPECT_EQ(p.form.RxGIFAn1Control()->ResourceName(), "GPopF");
  p.form.ChangeColourScheme(1);
  EXPECT_EQ(p.state.Settings().colourTheme, 1);
  EXPECT_EQ(p.form.CButtonsControl()[0]->Colors().hot, QColor(255, 0, 0));
  EXPECT_EQ(p.form.NuvLabelNameControl()->FontColor(), QColor(255, 100, 100));
}

TEST(MenuScene, ASchemeChangeSwapsTheRoomAtOnce) {
  InTheRoom room;
  ASSERT_TRUE(room.started);
  Program& p = room.p;
  p.form.ChangeColourScheme(1);
  const QImage shown = p.form.RenderClientArea();
  const QImage background = bv::BuiltinPicture("FonG", "jpg").convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(400, 200), background.pixel(400, 200));
}

TEST(GameScreen, ToMenuBringsTheRoomBack) {
  InTheRoom room;
  ASSERT_TRUE(room.started);
  Program& p = room.p;
  p.form.ShowGameScene(quarnel::game::Mode::Single, false, quarnel::game::Side::Player);
  p.form.ReturnToMenu();  // no game plugged in: the scene simply changes
  EXPECT_EQ(p.form.CurrentScene(), TForm1::Scene::Menu);
  EXPECT_FALSE(p.form.GameShown());
  EXPECT_FALSE(p.form.Image1Control()->isVisible());
  EXPECT_FALSE(p.form.CButtonsControl()[5]->isVisible());
  EXPECT_TRUE(p.form.RxGIFAnKaminControl()->isVisible());
  EXPECT_TRUE(p.form.MGamePC1Control()->isEnabled());
  EXPECT_FALSE(p.form.MExitMControl()->isEnabled());
}

TEST(GameScreen, ChatLinesTakeTheColourOfTheirSide) {
  ProgramFolder folder;
  quarnel::testing::ScriptedOpponent remote(true);  // outlives the game that plays it
  Program p(folder);
  ASSERT_TRUE(p.Start());
  p.PlugGame().Controller().StartNetworkGame(quarnel::game::Mode::Single, remote, quarnel::game::Side::Player);
  EXPECT_TRUE(p.form.Memo2Control()->isVisible());
  EXPECT_TRUE(p.form.Edit1Control()->isVisible());
  EXPECT_FALSE(p.form.NuvLabelTimeControl()->isVisible());
  EXPECT_TRUE(p.form.MNihControl()->isEnabled());
  EXPECT_EQ(p.form.MNihControl()->text(), "To offer a drawn game");
  p.form.AddChatLine(quarnel::game::Side::Opponent, "hello");
  p.form.AddChatLine(quarnel::game::Side::Player, "");
  p.form.AddChatLine(quarnel::game::Side::Player, "hi");
  ASSERT_EQ(p.form.ChatColours().size(), 2u);
  EXPECT_EQ(p.form.ChatColours()[0], bv::SideTextColour(1, 2, p.state.Settings().pieceSet));
  EXPECT_EQ(p.form.ChatColours()[1], bv::SideTextColour(2, 2, p.state.Settings().pieceSet));
  ASSERT_EQ(p.form.Memo2Control()->count(), 2);
  EXPECT_EQ(p.form.Memo2Control()->item(1)->text(), "hi");
  // A long conversation keeps its newest 500 lines, each with its colour.
  for (int i = 0; i < 505; ++i) p.form.AddChatLine(quarnel::game::Side::Opponent, QString::number(i));
  EXPECT_EQ(p.form.Memo2Control()->count(), 500);
  EXPECT_EQ(p.form.ChatColours().size(), 500u);
  EXPECT_EQ(p.form.Memo2Control()->item(0)->text(), "5");
  EXPECT_EQ(p.form.Memo2Control()->item(499)->text(), "504");
  EXPECT_EQ(p.form.Memo2Control()->item(1)->foreground().color(), p.form.ChatColours()[1]);
}

// ---- closing ------------------------------------------------------------------------

TEST(Closing, WritesTheSettingsAsTheyStand) {
  InTheRoom room;
  ASSERT_TRUE(room.started);
  Program& p = room.p;
  p.state.Settings().level = 11;
  EXPECT_TRUE(p.form.close());
  EXPECT_EQ(files::ReadSettings(room.folder.File("Quarnel.cfg")).settings.level, 11);
  EXPECT_FALSE(p.form.Sounds().SpeechAvailable());
}

TEST(Closing, AWindowClosedBeforeItsFirstPaintLeavesTheSettingsFileAlone) {
  ProgramFolder folder;
  folder.Dir().Write("Quarnel.cfg", "not touched");
  Program p(folder);
  p.form.close();
  EXPECT_EQ(folder.Dir().Read("Quarnel.cfg"), "not touched");
}

}  // namespace

namespace {

using quarnel::testing::ScriptedOpponent;

QPoint CellCentreOnBoard(Program& p, int row, int col) {
  const auto tl = bv::CellTopLeft2D(p.form.Renderer().Theme(), row, col);
  return {tl.x + 20, tl.y + 20};
}

// The game screen follows the game through its view: the opponent's clock
// ticks on screen while it thinks, the piece follows the pointer off the
// board, and the hand keeps pointing at the side to move.
TEST(GameScreenView, ClocksPieceAndHandFollowTheGame) {
  ProgramFolder folder;
  ScriptedOpponent computer;  // outlives the game that plays it
  computer.hold = true;
  Program p(folder);
  ASSERT_TRUE(p.Start());
  p.state.Settings().sound = p.state.Settings().voice = false;
  quarnel::app::GameSession& session = p.PlugGame(&computer);
  p.ClickSplash();
  p.form.MGamePC1Control()->trigger();
  ASSERT_EQ(p.form.CurrentScene(), TForm1::Scene::Game);

  // A pressed piece leaves its cell and floats with the pointer, over the
  // board and beside it.
  QWidget* liftedPiece = p.form.findChild<QWidget*>("LiftedPiece");
  ASSERT_NE(liftedPiece, nullptr);
  const QPoint from = CellCentreOnBoard(p, 8, 3);
  QTest::mousePress(p.form.Image1Control(), Qt::LeftButton, {}, from);
  ASSERT_TRUE(session.Dragging());
  EXPECT_TRUE(liftedPiece->isVisible());
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  const QPoint outside(-60, 30);  // left of the board, over the window
  QTest::mouseMove(p.form.Image1Control(), outside);
  const QPoint expected = p.form.Image1Control()->mapTo(p.Client(), outside);
  EXPECT_TRUE(liftedPiece->geometry().contains(expected)) << liftedPiece->geometry().x() << " " << expected.x();
  EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
  // Dropped there it goes back; then a real step.
  QTest::mouseRelease(p.form.Image1Control(), Qt::LeftButton, {}, outside);
  EXPECT_FALSE(liftedPiece->isVisible());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(session.Controller().Board(), quarnel::rules::Board::Start());
  const QPoint to = CellCentreOnBoard(p, 7, 4);
  QTest::mousePress(p.form.Image1Control(), Qt::LeftButton, {}, from);
  QTest::mouseMove(p.form.Image1Control(), to);
  QTest::mouseRelease(p.form.Image1Control(), Qt::LeftButton, {}, to);
  ASSERT_EQ(session.Controller().SideToMove(), quarnel::game::Side::Opponent);

  // The computer thinks: its clock runs on screen, the player's stands.
  EXPECT_TRUE(p.form.TimerPl1Control()->isActive());
  EXPECT_FALSE(p.form.TimerPl2Control()->isActive());
  session.OpponentTick();
  ASSERT_TRUE(session.Controller().Thinking());

  // A new board while it thinks: the hand still points at its row.
  p.form.LoadBoardTheme(3);
  p.form.RelayoutGameScreen();
  EXPECT_EQ(p.form.RxGIFAnHandControl()->y(), p.form.Layout().strip.y0 + bv::kHandStepDown);

  computer.legs = {{5, 4, 6, 5}};
  computer.Answer();
  EXPECT_FALSE(p.form.TimerPl1Control()->isActive());
  EXPECT_TRUE(p.form.TimerPl2Control()->isActive());
  EXPECT_EQ(p.form.RxGIFAnHandControl()->y(), p.form.Layout().strip.y0);
  EXPECT_TRUE(p.form.MSaveControl()->isEnabled());
}

}  // namespace
