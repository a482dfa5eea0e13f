// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "board_view/geometry.h"

namespace {

using namespace quarnel::board_view;

// --- rounding -------------------------------------------------------------

struct RndCase {
  double value;
  int expected;
};

class RndTest : public ::testing::TestWithParam<RndCase> {};

TEST_P(RndTest, RoundsHalvesToTheEvenNeighbour) {
  EXPECT_EQ(Rnd(GetParam().value), GetParam().expected) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Values, RndTest,
                         ::testing::Values(RndCase{2.5, 2}, RndCase{24.5, 24}, RndCase{3.5, 4}, RndCase{16.5, 16},
                                           RndCase{0.49, 0}, RndCase{0.51, 1}, RndCase{-0.5, 0}, RndCase{-1.5, -2},
                                           RndCase{-2.6, -3}, RndCase{7.0, 7}));

// --- 2D cell corners --------------------------------------------------------

struct Corner2DCase {
  int theme, row, col;
  PixelPoint expected;
};

class CellTopLeft2DTest : public ::testing::TestWithParam<Corner2DCase> {};

TEST_P(CellTopLeft2DTest, StepsOneCellSizeFromTheOrigin) {
  const auto& c = GetParam();
  EXPECT_EQ(CellTopLeft2D(c.theme, c.row, c.col), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cells, CellTopLeft2DTest,
                         ::testing::Values(Corner2DCase{0, 3, 3, {12, 12}}, Corner2DCase{0, 10, 10, {292, 292}},
                                           Corner2DCase{0, 4, 9, {252, 52}}, Corner2DCase{5, 3, 3, {31, 31}},
                                           Corner2DCase{5, 10, 3, {31, 311}}, Corner2DCase{6, 7, 8, {227, 187}},
                                           Corner2DCase{7, 10, 10, {292, 292}}));

// --- 3D boxes ---------------------------------------------------------------

struct Box3DCase {
  int theme, row, col;
  PixelPoint expected;
};

class CellBox3DTest : public ::testing::TestWithParam<Box3DCase> {};

TEST_P(CellBox3DTest, CentresABoxOnTheCell) {
  const auto& c = GetParam();
  EXPECT_EQ(CellBox3D(c.theme, c.col, c.row), c.expected);
}

// Theme 8 values are the worked examples; theme 16 has the wider far edge
// (395), theme 21 a picture origin that differs from its first grid line.
// Row 5 col 4 of theme 8 and row 3 of theme 16 round a half down to even.
INSTANTIATE_TEST_SUITE_P(Cells, CellBox3DTest,
                         ::testing::Values(Box3DCase{8, 3, 3, {117, 13}}, Box3DCase{8, 3, 10, {466, 13}},
                                           Box3DCase{8, 10, 3, {77, 263}}, Box3DCase{8, 10, 10, {506, 263}},
                                           Box3DCase{8, 5, 4, {161, 73}}, Box3DCase{16, 3, 3, {151, 35}},
                                           Box3DCase{21, 3, 3, {113, 15}}));

// Every box centre lies inside the quadrilateral of its cell drawn on the
// grid lines: between the row's two lines and between the column's two
// boundaries at that height.
TEST(CellBox3D, EveryBoxCentreLiesInsideItsGridCell) {
  for (int theme = kFirst3DTheme; theme < kThemeCount; ++theme) {
    const BoardTheme& t = BoardThemeAt(theme);
    for (int row = 3; row <= 10; ++row) {
      for (int col = 3; col <= 10; ++col) {
        const PixelPoint box = CellBox3D(theme, col, row);
        const double cx = box.x + 20, cy = box.y + 20;
        const auto i = static_cast<std::size_t>(row - 3);
        ASSERT_GT(cy, t.lineY[i]) << theme << " " << row << " " << col;
        ASSERT_LT(cy, t.lineY[i + 1]) << theme << " " << row << " " << col;
        const double f = (cy - t.lineY[i]) / (t.lineY[i + 1] - t.lineY[i]);
        const double left = t.edgeX[i] + f * (t.edgeX[i + 1] - t.edgeX[i]);
        const double width = t.LineWidth(static_cast<int>(i)) +
                             f * (t.LineWidth(static_cast<int>(i) + 1) - t.LineWidth(static_cast<int>(i)));
        const double u = (cx - left) / (width / 8.0);
        EXPECT_GT(u, col - 3 + 0.3) << theme << " " << row << " " << col;
        EXPECT_LT(u, col - 3 + 0.7) << theme << " " << row << " " << col;
      }
    }
  }
}

// --- theme table --------------------------------------------------------------

TEST(BoardThemes, PerspectiveGridsAreConsistentAndFitTheirPictures) {
  for (int theme = 0; theme < kThemeCount; ++theme) {
    const BoardTheme& t = BoardThemeAt(theme);
    EXPECT_EQ(t.cellSize, 40);
    EXPECT_EQ(t.Is3D(), theme >= kFirst3DTheme) << theme;
    if (!t.Is3D()) {
      EXPECT_EQ(t.originX, t.originY) << theme;
      EXPECT_LE(t.originX + 8 * t.cellSize, t.pictureWidth) << theme;
      EXPECT_LE(t.originY + 8 * t.cellSize, t.pictureHeight) << theme;
      continue;
    }
    EXPECT_EQ(t.originX, t.edgeX[0]) << theme;
    EXPECT_EQ(t.originY, theme == 21 ? 20 : t.lineY[0]) << theme;
    EXPECT_EQ(t.farEdgeWidth, theme == 16 ? 395 : 393) << theme;
    for (std::size_t i = 1; i < t.lineY.size(); ++i) {
      EXPECT_GT(t.lineY[i], t.lineY[i - 1]) << theme;
      EXPECT_LT(t.edgeX[i], t.edgeX[i - 1]) << theme;
    }
    // The near edge is the widest line; it must end inside the picture.
    EXPECT_LT(t.edgeX[8] + t.LineWidth(8), t.pictureWidth) << theme;
    // Letters are printed below the near edge, digits left of the board.
    EXPECT_GT(t.fileStripY, t.lineY[8]) << theme;
    EXPECT_LT(t.fileStripY, t.pictureHeight) << theme;
    EXPECT_LT(t.rankStripX, t.edgeX[8]) << theme;
  }
}

TEST(BoardThemes, AnIndexOutsideTheTableGivesTheBuiltInTheme) {
  EXPECT_EQ(&BoardThemeAt(-1), &BoardThemeAt(0));
  EXPECT_EQ(&BoardThemeAt(25), &BoardThemeAt(0));
  EXPECT_EQ(BoardThemeAt(20).pictureHeight, 553);
}

// --- point to cell ---------------------------------------------------------------

struct PointCase {
  int theme, x, y;
  CellRef expected;
};

class CellAtPointTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(CellAtPointTest, FindsTheCellUnderThePoint) {
  const auto& c = GetParam();
  EXPECT_EQ(CellAtPoint(c.theme, c.x, c.y), c.expected) << c.theme << " (" << c.x << ", " << c.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Flat, CellAtPointTest,
    ::testing::Values(PointCase{0, 12, 12, {3, 3}}, PointCase{0, 331, 331, {10, 10}},
                      PointCase{0, 5, 100, {3, 5}},     // less than a cell left of the grid truncates to column 3
                      PointCase{0, 332, 100, {11, 5}},  // just right of the grid
                      PointCase{0, -30, 12, {2, 3}},    // more than a cell to the left
                      PointCase{0, 52, 51, {4, 3}}, PointCase{5, 30, 31, {3, 3}}, PointCase{5, 71, 70, {4, 3}},
                      PointCase{7, 200, 330, {7, 10}}));

INSTANTIATE_TEST_SUITE_P(
    Perspective, CellAtPointTest,
    ::testing::Values(PointCase{8, 117, 13, {0, 0}},  // the box corner itself: comparisons are strict
                      PointCase{8, 118, 14, {3, 3}},  // one pixel inside
                      PointCase{8, 130, 45, {3, 4}},  // inside the boxes of rows 3 and 4: the nearer row wins
                      PointCase{8, 160, 30, {0, 0}},  // between the boxes of columns 3 and 4
                      PointCase{8, 5, 5, {0, 0}}, PointCase{8, 600, 350, {0, 0}}, PointCase{8, 526, 283, {10, 10}},
                      PointCase{20, 300, 40, {0, 0}}));

TEST(CellAtPoint, TheCentreOfEveryCellMapsBackToThatCellInEveryTheme) {
  for (int theme = 0; theme < kThemeCount; ++theme) {
    for (int row = 3; row <= 10; ++row) {
      for (int col = 3; col <= 10; ++col) {
        const PixelPoint p = theme < kFirst3DTheme ? CellTopLeft2D(theme, row, col) : CellBox3D(theme, col, row);
        EXPECT_EQ(CellAtPoint(theme, p.x + 20, p.y + 20), (CellRef{col, row})) << theme << " " << row << " " << col;
      }
    }
  }
}

// --- spoken squares -------------------------------------------------------------

struct ClipCase {
  int row, col, colour, language;
  bool landing;
  const char* expected;
};

class SpokenSquareClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(SpokenSquareClipTest, NamesTheClip) {
  const auto& c = GetParam();
  EXPECT_EQ(SpokenSquareClip(c.row, c.col, c.colour, c.language, c.landing), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, SpokenSquareClipTest,
                         ::testing::Values(ClipCase{10, 3, 2, 0, true, "WEngM2A1"},  // the worked example
                                           ClipCase{3, 3, 2, 0, false, "WEngM1A8"},  // top-left is A8 for colour 2 ...
                                           ClipCase{3, 3, 1, 0, false, "WEngM1H1"},  // ... and H1 for colour 1
                                           ClipCase{10, 10, 1, 1, false, "WRusM1A8"},
                                           ClipCase{5, 7, 2, 3, true, "WFraF2E6"},
                                           ClipCase{6, 4, 1, 2, true, "WDeuM2G4"},
                                           ClipCase{10, 3, 2, 9, true, "WEngM2A1"},  // unknown language speaks English
                                           ClipCase{10, 3, 0, 0, true, ""},          // no valid colour: no clip
                                           ClipCase{2, 3, 2, 0, true, ""}, ClipCase{10, 11, 2, 0, true, ""}));

TEST(SpokenSquareClip, EveryCellHasItsOwnClipForBothColours) {
  for (int colour = 1; colour <= 2; ++colour) {
    std::set<std::string> names;
    for (int row = 3; row <= 10; ++row)
      for (int col = 3; col <= 10; ++col) names.insert(SpokenSquareClip(row, col, colour, 0, true));
    EXPECT_EQ(names.size(), 64u);
    EXPECT_EQ(*names.begin(), "WEngM2A1");
    EXPECT_EQ(*names.rbegin(), "WEngM2H8");
  }
}

// --- board pack names ---------------------------------------------------------------

TEST(BoardPictureNames, BuiltInThemesHaveNoPackNameAndPackKeysAreLowerCase) {
  EXPECT_EQ(BoardPictureBaseName(0), "");
  EXPECT_EQ(BoardPictureBaseName(7), "");
  EXPECT_EQ(BoardPackKey(7, "V"), "");
  EXPECT_EQ(BoardPictureBaseName(1), "BOD2BMARB");
  EXPECT_EQ(BoardPackKey(1, "V"), "bod2bmarbv");
  EXPECT_EQ(BoardPackKey(16, ""), "bod3islel");
  EXPECT_EQ(BoardPackKey(24, "G"), "bod3africg");
  std::set<std::string> keys;
  for (int theme = 0; theme < kThemeCount; ++theme)
    if (!BoardPackKey(theme, "").empty()) keys.insert(BoardPackKey(theme, ""));
  EXPECT_EQ(keys.size(), 23u);
}

}  // namespace
