// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed geometry of the 25 board pictures: where every cell lies in a flat
// (2D) or perspective (3D) picture, which cell lies under a point, and the
// names used to speak a cell. Plain data and arithmetic, no Qt, so the
// asset generator draws its boards on exactly the grid the program reads.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quarnel::board_view {

inline constexpr int kThemeCount = 25;
inline constexpr int kFirst3DTheme = 8;
inline constexpr int kCellSize = 40;  // side of a 2D cell and of every piece picture
inline constexpr int kGridLines = 9;  // horizontal grid lines of a 3D board

// One board theme. Pixel coordinates inside the board picture, origin at its
// top-left corner. The 3D fields (`lineY`, `edgeX`, `farEdgeWidth`) are zero
// for flat themes. A 3D board is symmetric about a vertical axis: on grid
// line i the playing area runs from edgeX[i] for
// 2 * (originX - edgeX[i]) + farEdgeWidth pixels.
struct BoardTheme {
  int originX = 0;
  int originY = 0;
  int cellSize = kCellSize;
  int pictureWidth = 0;
  int pictureHeight = 0;
  std::array<int, kGridLines> lineY{};
  std::array<int, kGridLines> edgeX{};
  int farEdgeWidth = 0;
  int fileStripX = 0;
  int fileStripY = 0;
  int rankStripX = 0;
  int rankStripY = 0;

  bool Is3D() const { return farEdgeWidth != 0; }
  // Width of the playing area along grid line i (3D only).
  int LineWidth(int i) const { return 2 * (originX - edgeX[static_cast<std::size_t>(i)]) + farEdgeWidth; }
};

struct PixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct CellRef {
  int col = 0;
  int row = 0;
  friend bool operator==(const CellRef&, const CellRef&) = default;
};

// The table of all themes, indexed by the board theme setting 0..24.
const std::array<BoardTheme, kThemeCount>& BoardThemes();

// The theme for a setting value; a value outside 0..24 gives theme 0, the
// built-in board that is always available.
const BoardTheme& BoardThemeAt(int theme);

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -0.5 -> 0), as every position formula of the board expects.
int Rnd(double v);

// Top-left pixel of cell (row, col), rows and columns 3..10, on a 2D board.
PixelPoint CellTopLeft2D(int theme, int row, int col);

// Top-left of the 40 x 40 box centred on cell (col, row) of a 3D board;
// a piece picture drawn there stands in the middle of its cell.
PixelPoint CellBox3D(int theme, int col, int row);

// The cell under (x, y) of the board picture. 2D: the truncated division,
// which may lie outside 3..10. 3D: the last cell in row-major order whose box
// contains the point strictly, or (0, 0) when there is none.
CellRef CellAtPoint(int theme, int x, int y);

// Name of the voice clip that speaks cell (row, col): the language prefix
// ("WEngM", "WRusM", "WDeuM", "WFraF" for languages 0..3; any other
// language speaks English), "2" for the landing square or "1" for the square
// a piece leaves, then the square's letter and digit as the local player
// reads them. Empty when the cell is off the board or `playerColour` is
// neither 1 nor 2: no clip has that name, so nothing is spoken.
std::string SpokenSquareClip(int row, int col, int playerColour, int language, bool landing);

// Language prefixes of the voice clips, in language order.
const std::array<std::string_view, 4>& SpeechPrefixes();

// Base name of a theme's pictures in the board pack: the board itself, with
// "V" appended the reversed digit strip and with "G" the reversed letter
// strip. Empty for themes 0 and 7, whose pictures are built into the program.
// The pack stores the names in lower case (resource names are looked up
// without regard to case), see BoardPackKey.
std::string_view BoardPictureBaseName(int theme);

// Name of a board-pack entry: the base name plus `suffix` ("", "V" or "G"),
// lower-cased.
std::string BoardPackKey(int theme, std::string_view suffix);

}  // namespace quarnel::board_view
