// SPDX-License-Identifier: GPL-3.0-or-later
// Board presentation off screen: the game screen's layout figures, the
// material count and the leader figures' logic, the board renderer (strips
// that restore exactly, pieces standing on their cells in 2D and 3D, the
// strip of remaining pieces), the splash, the title recolouring and the
// sound queue. Pictures are the program's real built-in assets and board
// pack; the pack is found beside the test program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board_text.h"
#include "board_view/asset_store.h"
#include "board_view/geometry.h"
#include "board_view/layout.h"
#include "board_view/rendering.h"
#include "board_view/scene_pictures.h"
#include "board_view/sound_board.h"
#include "board_view/splash.h"
#include "qt_environment.h"

namespace {

using namespace quarnel::board_view;
using quarnel::rules::Board;

QString BinFolder() { return QCoreApplication::applicationDirPath(); }

// Runs the event loop until `done` holds or `ms` have passed.
bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return done();
}

bool SameBox(const ControlBox& box, int left, int top, int width, int height) {
  return box.left == left && box.top == top && box.width == width && box.height == height;
}

// The design sizes of the program's controls: figures 80 x 120, the hand
// (and the third figure) 60 x 35, buttons 140 x 40.
LayoutInput Input(int theme, bool network) {
  const BoardTheme& t = BoardThemeAt(theme);
  LayoutInput in;
  in.theme = theme;
  in.boardWidth = t.pictureWidth;
  in.boardHeight = t.pictureHeight;
  in.figureLeftWidth = in.figureRightWidth = 80;
  in.figureLeftHeight = in.figureRightHeight = 120;
  in.figure3Width = 60;
  in.buttonWidth = 140;
  in.buttonHeight = 40;
  in.handWidth = 60;
  in.handHeight = 35;
  in.progressBarHeight = 16;
  in.chatInputHeight = 21;
  in.networkGame = network;
  in.showTime = true;
  return in;
}

// ---- layout -------------------------------------------------------------------

TEST(LayoutGameScreen, Theme0CentresTheBoardWithTheCommandsOnTheLeft) {
  const GameScreenLayout l = ComputeGameScreenLayout(Input(0, false));
  EXPECT_FALSE(l.is3D);
  EXPECT_TRUE(l.titleVisible);
  EXPECT_TRUE(SameBox(l.board, 278, 80, 344, 344));  // L = rnd(556 / 2), R = 622
  EXPECT_TRUE(SameBox(l.figureLeft, 10, 90, 80, 120));
  EXPECT_TRUE(SameBox(l.figureRight, 188, 90, 80, 120));  // L - 80 - 10
  for (int i = 0; i < 6; ++i) {
    // rnd(278 / 2 - 140 / 2) = 69; the first 160 below the figures, then 55 apart.
    EXPECT_TRUE(SameBox(l.buttons[static_cast<std::size_t>(i)], 69, 250 + 55 * i, 140, 40)) << i;
    EXPECT_TRUE(l.buttons[static_cast<std::size_t>(i)].visible);
  }
  EXPECT_TRUE(SameBox(l.nameLabel, 624, 90, 274, 30));
  EXPECT_EQ(l.nameFontSize, 14);
  EXPECT_TRUE(SameBox(l.panel, 624, 125, 274, 30));
  EXPECT_TRUE(SameBox(l.timeLabel, 624, 160, 274, 40));
  EXPECT_TRUE(l.timeLabel.visible);
  EXPECT_TRUE(SameBox(l.progressBar, 632, 200, 258, 16));
  // The frame runs from the first button's top to the last button's bottom.
  EXPECT_TRUE(SameBox(l.frame, 637, 250, 248, 315));
  // 248 * 35/211 = 41.1, 315 * 11/96 = 36.1, 248 * 142/211 = 166.9, 315 * 74/96 = 242.8.
  EXPECT_TRUE(SameBox(l.moveList, 678, 286, 167, 243));
  EXPECT_EQ(l.moveListFont, (FontChoice{"Courier", 10}));
  EXPECT_FALSE(l.chatList.visible);
  EXPECT_FALSE(l.chatInput.visible);
  // y0 = rnd((600 - 80 - 344) / 2 - 35) + 80 + 344.
  EXPECT_EQ(l.strip, (StripRect{278, 477, 622, 547}));
  EXPECT_TRUE(SameBox(l.hand, 203, 477, 60, 35));
  EXPECT_TRUE(SameBox(l.stripImage, 278, 477, 344, 70));
}

TEST(LayoutGameScreen, ANetworkGameOnA2DBoardPutsTheChatInsideTheFrameAndNoClock) {
  const GameScreenLayout l = ComputeGameScreenLayout(Input(0, true));
  EXPECT_FALSE(l.timeLabel.visible);
  EXPECT_TRUE(SameBox(l.moveList, 678, 286, 167, 153));  // 90 pixels given to the chat
  EXPECT_TRUE(SameBox(l.chatList, 678, 439, 167, 69));
  EXPECT_TRUE(SameBox(l.chatInput, 678, 508, 167, 21));
  EXPECT_LE(l.chatInput.Bottom(), l.frame.Bottom());
  EXPECT_EQ(l.chatFont, (FontChoice{"Comic Sans MS", 7}));
}

TEST(LayoutGameScreen, Theme20IsHigherHidesTheTitleAndPutsTheStripOutOfView) {
  const GameScreenLayout l = ComputeGameScreenLayout(Input(20, false));
  EXPECT_TRUE(l.is3D);
  EXPECT_FALSE(l.titleVisible);
  EXPECT_TRUE(SameBox(l.board, 10, 45, 683, 553));
  EXPECT_TRUE(SameBox(l.figureLeft, 703, 45, 80, 120));
  EXPECT_TRUE(SameBox(l.figureRight, 810, 45, 80, 120));
  for (const ControlBox& b : l.buttons) EXPECT_FALSE(b.visible);
  EXPECT_TRUE(SameBox(l.nameLabel, 695, 167, 203, 30));
  EXPECT_EQ(l.nameFontSize, 12);
  EXPECT_TRUE(SameBox(l.panel, 695, 199, 203, 30));
  EXPECT_TRUE(SameBox(l.timeLabel, 695, 231, 203, 40));
  EXPECT_TRUE(SameBox(l.progressBar, 703, 271, 187, 16));
  EXPECT_TRUE(SameBox(l.frame, 703, 296, 187, 289));  // the wide frame of the narrow column
  EXPECT_TRUE(SameBox(l.moveList, 734, 329, 126, 223));
  EXPECT_EQ(l.moveListFont, (FontChoice{"MS Sans Serif", 8}));
  EXPECT_EQ(l.strip, (StripRect{80, 1000, 693, 1070}));
  EXPECT_TRUE(SameBox(l.hand, 10, 1000, 60, 35));
}

TEST(LayoutGameScreen, Theme20NetworkGameHangsTheFrameUnderThePanel) {
  const GameScreenLayout l = ComputeGameScreenLayout(Input(20, true));
  EXPECT_FALSE(l.timeLabel.visible);
  EXPECT_EQ(l.progressBar.top, 239);  // panel top + 40
  EXPECT_TRUE(SameBox(l.frame, 703, 264, 187, 321));
  EXPECT_TRUE(SameBox(l.moveList, 734, 301, 126, 157));
  EXPECT_TRUE(SameBox(l.chatList, 734, 458, 126, 69));
  EXPECT_TRUE(SameBox(l.chatInput, 734, 527, 126, 21));
}

TEST(LayoutGameScreen, AnOrdinary3DThemeCentresA230PixelFrameInTheRightColumn) {
  const GameScreenLayout l = ComputeGameScreenLayout(Input(8, false));
  EXPECT_TRUE(l.titleVisible);
  EXPECT_TRUE(SameBox(l.board, 10, 80, 623, 374));
  EXPECT_TRUE(SameBox(l.nameLabel, 635, 202, 263, 30));
  EXPECT_EQ(l.nameFontSize, 14);
  // rnd(267 / 2) = 134 (133.5 to even) + 633 - 115.
  EXPECT_TRUE(SameBox(l.frame, 652, 331, 230, 254));
  EXPECT_EQ(l.strip, (StripRect{80, 492, 633, 562}));
}

TEST(LayoutGameScreen, EveryThemeKeepsTheVisibleControlsInsideTheWindow) {
  for (int theme = 0; theme < kThemeCount; ++theme) {
    for (const bool network : {false, true}) {
      const GameScreenLayout l = ComputeGameScreenLayout(Input(theme, network));
      std::vector<ControlBox> boxes = {l.board,     l.figureLeft, l.figureRight, l.nameLabel, l.panel,
                                       l.timeLabel, l.frame,      l.moveList,    l.chatList,  l.chatInput};
      boxes.insert(boxes.end(), l.buttons.begin(), l.buttons.end());
      if (theme != 20) boxes.push_back(l.stripImage);
      for (const ControlBox& b : boxes) {
        if (!b.visible) continue;
        EXPECT_GE(b.left, 0) << theme;
        EXPECT_GE(b.top, 0) << theme;
        EXPECT_LE(b.Right(), 900) << theme;
        EXPECT_LE(b.Bottom(), 600) << theme;
      }
      // The figures stand beside each other, not on each other.
      EXPECT_LE(l.figureLeft.Right(), l.figureRight.left) << theme;
    }
  }
}

// ---- material and the leader figures --------------------------------------------

struct BalanceCase {
  MaterialCount count;
  int balance;
};

class BalanceTest : public ::testing::TestWithParam<BalanceCase> {};

TEST_P(BalanceTest, KingsCountOneAndAHalfAndTheResultIsDoubled) {
  EXPECT_EQ(GetParam().count.Balance(), GetParam().balance);
}

// {men1, men2, kings1, kings2}
INSTANTIATE_TEST_SUITE_P(Examples, BalanceTest,
                         ::testing::Values(BalanceCase{{2, 0, 0, 1}, -1},  // rnd((1.5 - 2) * 2)
                                           BalanceCase{{12, 12, 0, 0}, 0}, BalanceCase{{3, 4, 0, 0}, 2},
                                           BalanceCase{{0, 0, 1, 0}, -3}, BalanceCase{{1, 0, 0, 1}, 1}));

TEST(CountMaterial, CountsEachCodeOnThePlayableCells) {
  const Board b = quarnel::testing::BoardFromRows(
      {".x.x....", "......X.", ".o......", "........", "........", "..O.O...", "........", "o......."});
  const MaterialCount c = CountMaterial(b);
  EXPECT_EQ(c.men1, 2);
  EXPECT_EQ(c.kings1, 1);
  EXPECT_EQ(c.men2, 2);
  EXPECT_EQ(c.kings2, 2);
}

// Records the figures' starts; a figure keeps animating until `Finish`.
class FakeFigures : public LeaderFigurePair {
 public:
  bool IsAnimating(Slot s) const override { return s == Slot::Red ? m_red : m_white; }
  void Start(Slot s) override {
    (s == Slot::Red ? m_red : m_white) = true;
    m_log += s == Slot::Red ? "R" : "W";
  }
  void Finish() { m_red = m_white = false; }
  std::string m_log;

 private:
  bool m_red = false;
  bool m_white = false;
};

TEST(LeaderState, ANewLeadPlaysTheLeadersFigureAndLevelPlaysItAgain) {
  LeaderState l;
  FakeFigures f;
  l.Update(2, 2, f);  // colour 2: positive balance, the white slot (the player) leads
  EXPECT_EQ(l.Leader(), 2);
  EXPECT_EQ(f.m_log, "W");
  f.Finish();
  l.Update(0, 2, f);
  EXPECT_EQ(l.Leader(), 0);
  EXPECT_EQ(f.m_log, "WW");
}

TEST(LeaderState, ALeadChangingHandsPlaysBothFiguresOnlyWhenBothRest) {
  LeaderState l;
  FakeFigures f;
  l.Update(-1, 2, f);  // red leads
  EXPECT_EQ(f.m_log, "R");
  l.Update(3, 2, f);  // white ahead, but the red figure still plays: nothing yet
  EXPECT_EQ(l.Leader(), 1);
  EXPECT_EQ(f.m_log, "R");
  f.Finish();
  l.Update(3, 2, f);
  EXPECT_EQ(l.Leader(), 2);
  EXPECT_EQ(f.m_log, "RRW");
}

TEST(LeaderState, WithColourOneTheSignsOfTheBalanceSwapSlots) {
  LeaderState l;
  FakeFigures f;
  l.Update(2, 1, f);  // the player ahead, and with colour 1 the player is red
  EXPECT_EQ(l.Leader(), 1);
  EXPECT_EQ(f.m_log, "R");
  l.Reset();
  EXPECT_EQ(l.Leader(), 0);
}

struct SlotCase {
  int code, playerColour;
  Slot slot;
};

class SlotTest : public ::testing::TestWithParam<SlotCase> {};

TEST_P(SlotTest, TheFirstMoverDecidesWhichSlotDrawsASide) {
  EXPECT_EQ(SlotOfCode(GetParam().code, GetParam().playerColour), GetParam().slot);
}

INSTANTIATE_TEST_SUITE_P(Codes, SlotTest,
                         ::testing::Values(SlotCase{1, 1, Slot::White}, SlotCase{2, 1, Slot::Red},
                                           SlotCase{3, 1, Slot::White}, SlotCase{4, 1, Slot::Red},
                                           SlotCase{1, 2, Slot::Red}, SlotCase{2, 2, Slot::White},
                                           SlotCase{3, 2, Slot::Red}, SlotCase{4, 2, Slot::White}));

TEST(SideTextColour, FollowsTheSlotOfTheSide) {
  EXPECT_EQ(SideTextColour(1, 2, 2), QColor(180, 90, 173));  // set 2: red slot violet
  EXPECT_EQ(SideTextColour(2, 2, 2), QColor(197, 146, 79));
  EXPECT_EQ(SideTextColour(1, 1, 0), QColor(128, 128, 128));
  EXPECT_EQ(SideTextColour(2, 1, 0), QColor(255, 0, 0));
}

// ---- the renderer -----------------------------------------------------------------

QImage Argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// A reversed strip ("G" letters, "V" digits) as its file holds it.
QImage BuiltinOrPack(int theme, const char* suffix) {
  if (theme == 0 || theme == 7) return Argb(BuiltinPicture(QString("ImageBoard") + suffix + (theme == 7 ? "A" : "")));
  ResourcePack pack("boards");
  if (!pack.Load(PackCandidates(BinFolder(), BoardRenderer::kBoardPackFile))) return {};
  return Argb(pack.Picture(QString::fromStdString(BoardPackKey(theme, suffix))));
}

class RendererTest : public ::testing::TestWithParam<int> {};

// Both strips are laid over the picture for a side-1-first game and the
// picture's own strips come back exactly for the next game.
TEST_P(RendererTest, ReversedStripsRestoreThePictureExactly) {
  BoardRenderer r;
  const int theme = GetParam();
  ASSERT_FALSE(r.LoadBoardPictures(theme, BinFolder()).packMissing) << "board pack beside the tests";
  ASSERT_EQ(r.Theme(), theme);
  r.ApplyCoordinateLabels(2);
  const QImage original = r.CleanBoard().copy();
  const BoardTheme& t = BoardThemeAt(theme);

  r.ApplyCoordinateLabels(1);
  EXPECT_NE(r.CleanBoard(), original);
  const QImage reversedFiles = BuiltinOrPack(theme, "G");
  const QImage reversedRanks = BuiltinOrPack(theme, "V");
  EXPECT_EQ(r.CleanBoard().copy(t.fileStripX, t.fileStripY, reversedFiles.width(), reversedFiles.height()),
            reversedFiles);
  EXPECT_EQ(r.CleanBoard().copy(t.rankStripX, t.rankStripY, reversedRanks.width(), reversedRanks.height()),
            reversedRanks);

  for (int i = 0; i < 3; ++i) {
    r.ApplyCoordinateLabels(2);
    EXPECT_EQ(r.CleanBoard(), original);
    r.ApplyCoordinateLabels(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, RendererTest, ::testing::Values(0, 7, 3, 8, 16, 20));

// The centre of a piece's box on the board image: the piece picture's own
// centre pixel where the picture is opaque there.
QPoint CellCentre(int theme, int row, int col) {
  if (BoardThemeAt(theme).Is3D()) {
    const PixelPoint box = CellBox3D(theme, col, row);
    return {box.x + 20, box.y + 20};
  }
  const PixelPoint corner = CellTopLeft2D(theme, row, col);
  return {corner.x + 20, corner.y + 20};
}

class PiecePlacementTest : public ::testing::TestWithParam<std::pair<int, int>> {};

// Every piece of the start position covers the centre of its cell with the
// picture of its slot, and every empty cell shows the board there.
TEST_P(PiecePlacementTest, EveryPieceCoversItsCellCentre) {
  const auto [theme, playerColour] = GetParam();
  BoardRenderer r;
  ASSERT_FALSE(r.LoadBoardPictures(theme, BinFolder()).packMissing);
  r.LoadPiecePictures(1);
  r.ApplyCoordinateLabels(playerColour);
  const QImage clean = r.BoardImage().copy();
  const Board start = Board::Start();
  r.RedrawCells(start);
  const QImage& image = r.BoardImage();
  for (int row = 3; row <= 10; ++row) {
    for (int col = 3; col <= 10; ++col) {
      const QPoint c = CellCentre(theme, row, col);
      const int code = start.at(row, col);
      if (code == 0) {
        EXPECT_EQ(image.pixel(c), clean.pixel(c)) << theme << " " << row << " " << col;
        continue;
      }
      const QImage& piece = r.PiecePicture(SlotOfCode(code, playerColour), code > 2);
      ASSERT_EQ(qAlpha(piece.pixel(20, 20)), 255) << "the piece picture is opaque at its centre";
      EXPECT_EQ(image.pixel(c), piece.pixel(20, 20)) << theme << " " << row << " " << col;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, PiecePlacementTest,
                         ::testing::Values(std::pair{0, 2}, std::pair{5, 1}, std::pair{8, 2}, std::pair{16, 1},
                                           std::pair{20, 2}, std::pair{24, 2}));

// A 3D repair copies only the 40 x 32 patch 4 pixels below the cell's box
// from the clean board: the top of the box, where the piece in the row
// behind may reach, and everything else stay as they were.
TEST(BoardRenderer, A3DRepairTouchesOnlyItsPatch) {
  BoardRenderer r;
  ASSERT_FALSE(r.LoadBoardPictures(8, BinFolder()).packMissing);
  r.LoadPiecePictures(1);
  r.ApplyCoordinateLabels(2);
  r.RedrawCells(Board::Empty());
  const QImage clean = r.BoardImage().copy();
  Board b = Board::Empty();
  b.at(5, 4) = quarnel::rules::Man2;  // the piece behind
  b.at(6, 5) = quarnel::rules::Man1;  // a piece on the cell to be emptied
  r.RedrawCells(b);
  const QImage before = r.BoardImage().copy();
  r.DrawBoardCell(6, 5, 0);
  const PixelPoint box = CellBox3D(8, 5, 6);
  const QRect patch(box.x, box.y + 4, 40, 32);
  const QImage& after = r.BoardImage();
  int changed = 0;
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x) {
      if (patch.contains(x, y)) {
        ASSERT_EQ(after.pixel(x, y), clean.pixel(x, y)) << x << "," << y;
        changed += after.pixel(x, y) != before.pixel(x, y);
      } else {
        ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
      }
    }
  EXPECT_GT(changed, 100);  // the piece has gone
}

TEST(BoardRenderer, AMissingPackFallsBackToTheBuiltInBoard) {
  BoardRenderer r;
  const BoardRenderer::BoardLoad load = r.LoadBoardPictures(12, "/nonexistent/folder");
  EXPECT_TRUE(load.packMissing);
  EXPECT_EQ(load.theme, 0);
  EXPECT_EQ(r.CleanBoard().size(), QSize(344, 344));
  // Themes 0 and 7 need no pack at all.
  EXPECT_FALSE(r.LoadBoardPictures(7, "/nonexistent/folder").packMissing);
  EXPECT_EQ(r.Theme(), 7);
}

TEST(BoardRenderer, FlatPieceSetsAreTransparentByTheirCornerColour) {
  BoardRenderer r;
  for (int set = 0; set < 4; ++set) {
    r.LoadPiecePictures(set);
    for (const Slot slot : {Slot::Red, Slot::White})
      for (const bool king : {false, true}) {
        const QImage& piece = r.PiecePicture(slot, king);
        ASSERT_EQ(piece.size(), QSize(40, 40)) << set;
        EXPECT_EQ(qAlpha(piece.pixel(0, 39)), 0) << set;  // the key colour itself
        EXPECT_EQ(qAlpha(piece.pixel(20, 20)), 255) << set;
        EXPECT_EQ(r.SmallPiecePicture(slot, king).size(), QSize(25, 25)) << set;
      }
  }
}

TEST(WithColourKeyTransparency, KeysOutTheBottomLeftColourOnlyInOpaquePictures) {
  QImage opaque(4, 4, QImage::Format_RGB32);
  opaque.fill(QColor(255, 0, 255));
  opaque.setPixel(1, 1, qRgb(10, 20, 30));
  const QImage keyed = WithColourKeyTransparency(opaque);
  EXPECT_EQ(qAlpha(keyed.pixel(0, 3)), 0);
  EXPECT_EQ(keyed.pixel(1, 1), qRgb(10, 20, 30));
  QImage withAlpha(4, 4, QImage::Format_ARGB32);
  withAlpha.fill(qRgba(255, 0, 255, 255));
  withAlpha.setPixel(2, 2, qRgba(0, 0, 0, 0));
  EXPECT_EQ(qAlpha(WithColourKeyTransparency(withAlpha).pixel(0, 3)), 255);
}

// The strip: the player's pieces in the top row, the opponent's below, the
// k-th picture at rnd((k - 1) * width / 12).
TEST(BoardRenderer, TheMaterialStripDrawsBothRowsAndReportsTheEndgame) {
  BoardRenderer r;
  r.LoadBoardPictures(0, BinFolder());
  r.LoadPiecePictures(1);
  r.ApplyCoordinateLabels(2);
  QImage background(300, 70, QImage::Format_ARGB32_Premultiplied);
  background.fill(QColor(10, 200, 10));
  r.SetStripBackground(background);
  const Board b = quarnel::testing::BoardFromRows(
      {".x......", "........", "........", "........", "........", "........", "...O....", "o.o....."});
  const MaterialResult m = r.DrawMaterialStrip(b);
  EXPECT_EQ(m.count.Total(), 4);
  EXPECT_EQ(m.balance, Rnd((1.5 * 1 + 2 - 1) * 2));
  const QImage& strip = r.StripImage();
  const double step = 300 / 12.0;
  const QImage& man2 = r.SmallPiecePicture(Slot::White, false);
  const QImage& king2 = r.SmallPiecePicture(Slot::White, true);
  const QImage& man1 = r.SmallPiecePicture(Slot::Red, false);
  EXPECT_EQ(strip.pixel(0 + 12, 5 + 12), man2.pixel(12, 12));
  EXPECT_EQ(strip.pixel(Rnd(1 * step) + 12, 5 + 12), man2.pixel(12, 12));
  EXPECT_EQ(strip.pixel(Rnd(2 * step) + 12, 5 + 12), king2.pixel(12, 12));  // kings continue the count
  EXPECT_EQ(strip.pixel(Rnd(3 * step) + 12, 5 + 12), background.pixel(0, 0));
  EXPECT_EQ(strip.pixel(12, 45 + 12), man1.pixel(12, 12));
  EXPECT_EQ(strip.pixel(Rnd(1 * step) + 12, 45 + 12), background.pixel(0, 0));
}

}  // namespace

namespace {

// ---- the splash ---------------------------------------------------------------------

struct TitleCase {
  std::u32string title;
  int startX, pitch, height, baseline;
  std::vector<int> letterX;
};

class SplashTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(SplashTitleTest, PlacesEveryLetter) {
  const TitleCase& c = GetParam();
  const SplashTitleLayout l = LayoutSplashTitle(c.title);
  EXPECT_EQ(l.startX, c.startX);
  EXPECT_EQ(l.pitch, c.pitch);
  EXPECT_EQ(l.pixelHeight, c.height);
  EXPECT_EQ(l.baselineY, c.baseline);
  EXPECT_EQ(l.letterX, c.letterX);
}

// Letter k at start + k * pitch + shift + 2k. "QUARNEL" is the program's
// own title; two W push the letters after the second by 16 and the start
// 10 to the left; an I pulls the later letters back by 8.
INSTANTIATE_TEST_SUITE_P(
    Titles, SplashTitleTest,
    ::testing::Values(TitleCase{U"QUARNEL", 323, 36, 44, 225, {323, 361, 399, 437, 475, 513, 551}},
                      TitleCase{U"ABCDEFGH", 305, 36, 44, 225, {305, 343, 381, 419, 457, 495, 533, 571}},
                      TitleCase{U"ABCDEFGHJK", 305, 28, 38, 230, {305, 335, 365, 395, 425, 455, 485, 515, 545, 575}},
                      TitleCase{U"AWBWC", 350, 36, 44, 225, {350, 388, 434, 472, 518}},
                      TitleCase{U"AIBCD", 365, 36, 44, 225, {365, 403, 433, 471, 509}},
                      TitleCase{U"ШАШКИ", 350, 36, 44, 225, {350, 396, 434, 480, 518}}));

TEST(SplashSprites, RunClockwiseRoundThePathAndTurnAtTheCorners) {
  EXPECT_EQ(NextSpritePosition({185, 132}), QPoint(186, 132));
  EXPECT_EQ(NextSpritePosition({670, 132}), QPoint(670, 133));
  EXPECT_EQ(NextSpritePosition({670, 428}), QPoint(669, 428));
  EXPECT_EQ(NextSpritePosition({185, 428}), QPoint(185, 427));
  EXPECT_EQ(NextSpritePosition({400, 428}), QPoint(399, 428));
  QPoint p(185, 132);
  const int perimeter = 2 * (670 - 185) + 2 * (428 - 132);
  for (int i = 0; i < perimeter; ++i) p = NextSpritePosition(p);
  EXPECT_EQ(p, QPoint(185, 132));
}

SplashPainter MakeSplash() {
  SplashTexts texts;
  texts.title = "QUARNEL";
  texts.date = "October 21, 2023";
  texts.author = "Author";
  texts.subtitle = "   ENGLISH   ";
  std::array<QImage, 4> sprites;
  for (int i = 0; i < 4; ++i) sprites[static_cast<std::size_t>(i)] = BuiltinPicture(QString("Sprite%1").arg(i));
  return SplashPainter(texts, sprites, BuiltinPicture("Logo"));
}

TEST(SplashPainter, TheFirstCallDrawsPanelsLogoAndTextsOnBlack) {
  SplashPainter s = MakeSplash();
  s.DrawFirst();
  const QImage& p = s.Picture();
  ASSERT_EQ(p.size(), QSize(900, 600));
  EXPECT_EQ(p.pixel(20, 20), qRgb(0, 0, 0));
  EXPECT_EQ(p.pixel(880, 580), qRgb(0, 0, 0));
  EXPECT_EQ(p.pixel(160, 300), qRgb(192, 192, 192));  // the outer panel's silver face
  const QImage logo = Argb(BuiltinPicture("Logo"));
  ASSERT_EQ(qAlpha(logo.pixel(32, 32)), 255);
  EXPECT_EQ(p.pixel(418 + 32, 328 + 32), logo.pixel(32, 32));
  // Red date and blue author somewhere on their lines.
  const auto hasColour = [&p](int top, QRgb colour) {
    for (int y = top; y < top + 24; ++y)
      for (int x = 155; x < 745; ++x)
        if (p.pixel(x, y) == colour) return true;
    return false;
  };
  EXPECT_TRUE(hasColour(282, qRgb(255, 0, 0)));
  EXPECT_TRUE(hasColour(307, qRgb(0, 0, 255)));
}

TEST(SplashPainter, ColoursMoveOneLetterRightOnTheThirteenthStepAndEveryTwelfthAfter) {
  SplashPainter s = MakeSplash();
  s.DrawFirst();
  const auto start = SplashPainter::StartColours();
  for (int i = 0; i < 12; ++i) s.Step();
  EXPECT_EQ(s.Colours(), start);
  s.Step();  // the 13th
  // The second letter (colour 10) now has the first letter's old colour 11.
  EXPECT_EQ(s.Colours()[9], start[10]);
  EXPECT_EQ(s.Colours()[10], start[0]);
  const auto once = s.Colours();
  for (int i = 0; i < 11; ++i) s.Step();
  EXPECT_EQ(s.Colours(), once);
  s.Step();  // the 25th
  EXPECT_EQ(s.Colours()[10], start[1]);
}

TEST(SplashPainter, EachStepDrawsTheTitleInItsColoursAndTheSpritesWhereTheyStand) {
  SplashPainter s = MakeSplash();
  s.DrawFirst();
  s.Step();
  const QImage& p = s.Picture();
  // The first letter Q in colour 11 (fuchsia), the second U in colour 10 (lime).
  const auto letterHas = [&p](int x0, QRgb colour) {
    for (int y = 190; y <= 225; ++y)
      for (int x = x0; x < x0 + 36; ++x)
        if (p.pixel(x, y) == colour) return true;
    return false;
  };
  EXPECT_TRUE(letterHas(323, qRgb(255, 0, 255)));
  EXPECT_TRUE(letterHas(361, qRgb(0, 255, 0)));
  const QImage sprite = Argb(BuiltinPicture("Sprite0"));
  ASSERT_EQ(qAlpha(sprite.pixel(20, 20)), 255);
  EXPECT_EQ(p.pixel(185 + 20, 132 + 20), sprite.pixel(20, 20));
  EXPECT_EQ(s.SpritePositions()[0], QPoint(186, 132));
  EXPECT_EQ(s.SpritePositions()[3], QPoint(669, 428));
}

// ---- recolouring --------------------------------------------------------------------

TEST(RecolorPicture, GreenToBlueAndSwapKeepAlpha) {
  QImage picture(2, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, qRgba(10, 200, 30, 255));
  picture.setPixel(1, 0, qRgba(250, 5, 7, 128));
  QImage blue = picture;
  RecolorPicture(blue, Recolor::GreenToBlue);
  EXPECT_EQ(blue.pixel(0, 0), qRgba(10, 200, 200, 255));
  EXPECT_EQ(blue.pixel(1, 0), qRgba(250, 5, 5, 128));
  QImage swapped = picture;
  RecolorPicture(swapped, Recolor::SwapRedGreen);
  EXPECT_EQ(swapped.pixel(0, 0), qRgba(200, 10, 30, 255));
  EXPECT_EQ(swapped.pixel(1, 0), qRgba(5, 250, 7, 128));
}

// ---- sounds -------------------------------------------------------------------------

QByteArray Wave(int rate, int samples) {
  QByteArray w("RIFF");
  const auto u32 = [&w](quint32 v) {
    for (int i = 0; i < 4; ++i) w.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const auto u16 = [&w](quint16 v) {
    w.append(static_cast<char>(v & 0xFF));
    w.append(static_cast<char>(v >> 8));
  };
  u32(36 + 2 * samples);
  w.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<quint32>(rate));
  u32(static_cast<quint32>(rate * 2));
  u16(2);
  u16(16);
  w.append("data");
  u32(static_cast<quint32>(2 * samples));
  w.append(QByteArray(2 * samples, '\0'));
  return w;
}

TEST(SoundBoard, AWaveLastsItsDataBytesOverTheByteRate) {
  EXPECT_EQ(SoundBoard::WaveDurationMs(Wave(22050, 11025)), 500);
  EXPECT_EQ(SoundBoard::WaveDurationMs(Wave(44100, 4410)), 100);
  EXPECT_EQ(SoundBoard::WaveDurationMs("not a wave"), 0);
  EXPECT_EQ(SoundBoard::WaveDurationMs(Wave(22050, 100).left(30)), 0);
}

// A waited-for sound holds back what was queued after it until it has
// played; the event loop runs meanwhile.
TEST(SoundBoard, StepsAfterAWaitedForSoundRunOnlyWhenItHasPlayed) {
  SoundBoard sounds;
  sounds.SetAudioEnabled(false);
  QStringList log;
  QObject::connect(&sounds, &SoundBoard::SoundStarted, [&log](const QString& name) { log << name; });
  sounds.PlaySound("WHod", false);
  sounds.PlaySound("WRub", true);
  sounds.Then([&log] { log << "step"; });
  sounds.PlaySound("WHod", false);
  EXPECT_EQ(log, QStringList({"WHod", "WRub"}));
  EXPECT_TRUE(sounds.Busy());
  EXPECT_TRUE(WaitFor([&log] { return log.size() == 4; }, 5000));
  EXPECT_EQ(log, QStringList({"WHod", "WRub", "step", "WHod"}));
  EXPECT_FALSE(sounds.Busy());
  // Without a wait nothing is held back.
  sounds.Then([&log] { log << "at once"; });
  EXPECT_EQ(log.last(), "at once");
}

TEST(SoundBoard, SoundsFollowTheSettingAndUnknownNamesPlayNothing) {
  SoundBoard sounds;
  sounds.SetAudioEnabled(false);
  QSignalSpy started(&sounds, &SoundBoard::SoundStarted);
  sounds.PlaySound("NoSuchSound", true);
  EXPECT_FALSE(sounds.Busy());
  sounds.SetSoundOn(false);
  sounds.PlaySound("WHod", true);
  EXPECT_EQ(started.count(), 0);
  EXPECT_FALSE(sounds.Busy());
}

TEST(SoundBoard, SpokenSquaresNeedThePackAndTheVoiceSetting) {
  SoundBoard sounds;
  sounds.SetAudioEnabled(false);
  QSignalSpy started(&sounds, &SoundBoard::SoundStarted);
  const QString clip = QString::fromStdString(SpokenSquareClip(10, 3, 2, 0, true));
  EXPECT_FALSE(sounds.LoadSpeechPack("/nonexistent/folder"));
  sounds.PlaySpokenSquare(clip, false);
  EXPECT_EQ(started.count(), 0);
  ASSERT_TRUE(sounds.LoadSpeechPack(BinFolder())) << "speech pack beside the tests";
  EXPECT_TRUE(sounds.SpeechAvailable());
  sounds.SetVoiceOn(false);
  sounds.PlaySpokenSquare(clip, false);
  EXPECT_EQ(started.count(), 0);
  sounds.SetVoiceOn(true);
  sounds.PlaySpokenSquare(clip, false);
  ASSERT_EQ(started.count(), 1);
  EXPECT_EQ(started.at(0).at(0).toString(), "WEngM2A1");
  sounds.UnloadSpeechPack();
  EXPECT_FALSE(sounds.SpeechAvailable());
}

}  // namespace
