// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/geometry.h"

#include <cctype>
#include <cmath>

#include "rules/board.h"
#include "rules/notation.h"

namespace quarnel::board_view {

namespace {

using Line = std::array<int, kGridLines>;

// Only one origin is passed because the margins left of and above a flat board are equal. lineY,
// edgeX and farEdgeWidth keep their zeros, and that zero farEdgeWidth is what makes Is3D() answer
// false.
BoardTheme Flat(int origin, int size, int fileX, int fileY, int rankX, int rankY) {
  BoardTheme t;
  t.originX = origin;
  t.originY = origin;
  t.pictureWidth = size;
  t.pictureHeight = size;
  t.fileStripX = fileX;
  t.fileStripY = fileY;
  t.rankStripX = rankX;
  t.rankStripY = rankY;
  return t;
}

BoardTheme Perspective(int width, int height, int farEdge, int fileX, int fileY, int rankX, int rankY,
                       const Line& lineY, const Line& edgeX) {
  BoardTheme t;
  t.originX = edgeX[0];
  t.originY = lineY[0];
  t.pictureWidth = width;
  t.pictureHeight = height;
  t.lineY = lineY;
  t.edgeX = edgeX;
  t.farEdgeWidth = farEdge;
  t.fileStripX = fileX;
  t.fileStripY = fileY;
  t.rankStripX = rankX;
  t.rankStripY = rankY;
  return t;
}

// The index is the theme setting itself and must stay in step with kBaseNames. Entries 0 to 7 are
// flat and 8 to 24 perspective, which matches kFirst3DTheme.
std::array<BoardTheme, kThemeCount> MakeThemes() {
  std::array<BoardTheme, kThemeCount> t{};
  t[0] = Flat(12, 344, 25, 332, 1, 24);
  t[1] = Flat(19, 358, 34, 341, 7, 32);
  t[2] = Flat(19, 358, 34, 341, 7, 32);
  t[3] = Flat(20, 359, 34, 342, 8, 32);
  t[4] = Flat(20, 359, 34, 344, 5, 34);
  t[5] = Flat(31, 380, 44, 354, 17, 44);
  t[6] = Flat(27, 374, 43, 350, 16, 40);
  t[7] = Flat(12, 344, 25, 332, 1, 24);
  // Themes 8 and 9 share the grid of theme 10, whose near edge reaches
  // x = 561; a 374-pixel-wide picture would cut the board off at the right,
  // so their pictures are as wide as theme 10's.
  t[8] = Perspective(623, 374, 393, 85, 310, 47, 26, {19, 47, 77, 110, 144, 181, 219, 261, 305},
                     {115, 110, 105, 98, 92, 85, 79, 70, 62});
  t[9] = Perspective(623, 374, 393, 85, 310, 45, 26, {20, 48, 78, 111, 145, 181, 220, 262, 307},
                     {115, 110, 104, 98, 92, 85, 78, 70, 62});
  t[10] = Perspective(623, 355, 393, 85, 310, 44, 27, {19, 47, 78, 110, 145, 181, 220, 261, 305},
                      {115, 110, 104, 98, 92, 85, 78, 70, 62});
  t[11] = Perspective(595, 366, 393, 70, 302, 38, 21, {14, 42, 73, 105, 139, 176, 215, 256, 300},
                      {102, 97, 91, 85, 79, 72, 65, 57, 50});
  t[12] = Perspective(566, 344, 393, 55, 307, 14, 22, {16, 44, 75, 107, 141, 178, 216, 258, 302},
                      {88, 82, 77, 71, 64, 58, 51, 43, 34});
  t[13] = Perspective(623, 354, 393, 83, 308, 44, 24, {19, 47, 77, 110, 144, 181, 218, 261, 305},
                      {115, 110, 104, 98, 92, 85, 78, 70, 62});
  t[14] = Perspective(632, 369, 393, 88, 310, 52, 27, {20, 48, 78, 111, 145, 182, 219, 262, 306},
                      {120, 115, 109, 103, 96, 90, 83, 75, 63});
  t[15] = Perspective(632, 369, 393, 88, 310, 52, 27, {20, 48, 78, 111, 145, 182, 219, 262, 306},
                      {120, 115, 109, 103, 96, 90, 83, 75, 63});
  t[16] = Perspective(695, 409, 395, 118, 332, 80, 49, {41, 70, 100, 133, 167, 204, 241, 284, 326},
                      {148, 144, 138, 133, 126, 120, 112, 105, 96});
  t[17] = Perspective(569, 337, 393, 53, 305, 17, 20, {14, 42, 72, 105, 138, 176, 214, 255, 300},
                      {88, 83, 76, 71, 65, 58, 51, 43, 35});
  t[18] = Perspective(625, 356, 393, 89, 311, 53, 27, {20, 48, 78, 111, 145, 182, 220, 262, 305},
                      {116, 111, 106, 98, 93, 86, 79, 71, 63});
  t[19] = Perspective(549, 337, 393, 44, 307, 10, 24, {17, 44, 73, 106, 141, 178, 216, 256, 304},
                      {80, 74, 68, 63, 55, 50, 42, 36, 26});
  t[20] = Perspective(683, 553, 393, 110, 382, 68, 92, {85, 113, 144, 177, 212, 249, 287, 330, 372},
                      {142, 137, 131, 125, 119, 112, 105, 98, 90});
  t[21] = Perspective(605, 370, 393, 77, 313, 36, 28, {21, 49, 80, 112, 146, 183, 222, 263, 308},
                      {111, 106, 100, 94, 88, 81, 74, 66, 58});
  t[21].originY = 20;  // the picture's own origin; cell positions use lineY only
  t[22] = Perspective(594, 394, 393, 68, 316, 23, 22, {17, 45, 75, 108, 142, 179, 217, 259, 303},
                      {100, 96, 89, 83, 77, 70, 63, 56, 48});
  t[23] = Perspective(572, 383, 393, 55, 302, 23, 19, {13, 41, 72, 104, 139, 175, 214, 255, 299},
                      {88, 83, 77, 72, 65, 59, 52, 45, 36});
  t[24] = Perspective(571, 412, 393, 55, 352, 10, 60, {54, 83, 114, 147, 181, 219, 258, 300, 341},
                      {88, 83, 78, 71, 66, 60, 53, 44, 36});
  return t;
}

// Indexed like the theme table. The empty names at 0 and 7 hold those places so that later names
// keep their index.
constexpr std::array<std::string_view, kThemeCount> kBaseNames = {
    "",          "BOD2BMARB", "BoD2GMarb", "BoD2TMarb", "BoD2Maple", "BoD2Mahog", "BoD2Metal", "",          "BoD3BMarb",
    "BoD3GMarb", "BoD3GrMar", "BoD3NAMar", "BoD3Maple", "BoD3Mahog", "BoD3BMeta", "BoD3WMeta", "BoD3IsleL", "BoD3Irish",
    "BoD3Stone", "BoD3NutsB", "BoD3Medie", "BoD3Hallo", "BoD3Desse", "BoD3China", "BoD3Afric"};

constexpr std::array<std::string_view, 4> kSpeechPrefixes = {"WEngM", "WRusM", "WDeuM", "WFraF"};

}  // namespace

// The table is built on the first call and lives until the program ends, so references into it
// stay valid.
const std::array<BoardTheme, kThemeCount>& BoardThemes() {
  static const std::array<BoardTheme, kThemeCount> themes = MakeThemes();
  return themes;
}

const BoardTheme& BoardThemeAt(int theme) {
  const auto& all = BoardThemes();
  if (theme < 0 || theme >= kThemeCount) return all[0];
  return all[static_cast<std::size_t>(theme)];
}

// Works from the floor, so negative values follow the same rule as positive ones. The result must
// fit in an int.
int Rnd(double v) {
  const double lower = std::floor(v);
  const double fraction = v - lower;
  double result = lower;
  if (fraction > 0.5) {
    result = lower + 1.0;
  } else if (fraction == 0.5) {
    // For a negative odd floor fmod gives -1, so the test is against 0 and not 1. -0.5 has floor
    // -1, which is odd, and goes up to 0; -1.5 has floor -2, which is even, and stays there.
    result = std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
  }
  return static_cast<int>(result);
}

// Takes row before col, the reverse of CellBox3D. Board indices start at 3, so cell (3, 3) lands
// on the origin; in theme 0 cell (10, 10) starts at 12 + 7 * 40 = 292 and ends at 332.
PixelPoint CellTopLeft2D(int theme, int row, int col) {
  const BoardTheme& t = BoardThemeAt(theme);
  return {t.originX + (col - 3) * t.cellSize, t.originY + (row - 3) * t.cellSize};
}

// The row's centre line lies halfway between its two grid lines; the left
// edge there is interpolated the same way, and the row is divided into eight
// equal columns across the (symmetric) width at that height.
PixelPoint CellBox3D(int theme, int col, int row) {
  const BoardTheme& t = BoardThemeAt(theme);
  const auto top = static_cast<std::size_t>(row - 3);
  const int yTop = t.lineY[top];
  const int yBottom = t.lineY[top + 1];
  const int leftTop = t.edgeX[top];
  const int leftBottom = t.edgeX[top + 1];
  // The half step is rounded before it is added, so ties depend on the difference and not on the
  // sum. In the example 110 + Rnd(2.5) = 112.
  const int midLeft = leftBottom + Rnd((leftTop - leftBottom) / 2.0);
  // Same formula as LineWidth, applied at the centre line: 2 * (115 - 112) + 393 = 399.
  const int rowWidth = 2 * (t.originX - midLeft) + t.farEdgeWidth;
  // col - 2.5 counts columns from the left edge to the cell's centre, 0.5 for column 3. The 20 is
  // half of kCellSize and must change with it. The example gives x = 112 + Rnd(24.94) - 20 = 117
  // and y = 19 + 14 - 20 = 13.
  const int x = midLeft + Rnd((col - 2.5) * (rowWidth / 8.0)) - 20;
  const int y = yTop + Rnd((yBottom - yTop) / 2.0) - 20;
  return {x, y};
}

CellRef CellAtPoint(int theme, int x, int y) {
  const BoardTheme& t = BoardThemeAt(theme);
  if (!t.Is3D()) {
    // Truncation goes toward zero, so in theme 0 x = 11 still gives column 3, while x = 332 gives
    // column 11. Callers have to check the range themselves.
    const int col = static_cast<int>(std::trunc(static_cast<double>(x - t.originX) / t.cellSize)) + 3;
    const int row = static_cast<int>(std::trunc(static_cast<double>(y - t.originY) / t.cellSize)) + 3;
    return {col, row};
  }
  // Starts as (0, 0), which is no board cell and so marks a miss.
  CellRef hit;
  for (int row = rules::kFirstRow; row <= rules::kLastRow; ++row) {
    for (int col = rules::kFirstRow; col <= rules::kLastRow; ++col) {
      const PixelPoint box = CellBox3D(theme, col, row);
      // Boxes of neighbouring rows overlap where the rows are less than 40 pixels apart, and a
      // later hit replaces an earlier one, so the nearer row wins. In theme 10 the point (130, 50)
      // lies in the boxes of rows 3 and 4 of column 3 and gives row 4.
      if (box.x < x && x < box.x + kCellSize && box.y < y && y < box.y + kCellSize) hit = {col, row};
    }
  }
  return hit;
}

const std::array<std::string_view, 4>& SpeechPrefixes() { return kSpeechPrefixes; }

std::string SpokenSquareClip(int row, int col, int playerColour, int language, bool landing) {
  if (!rules::IsPlayable(row, col) || (playerColour != 1 && playerColour != 2)) return {};
  // The language is brought into range before it is used as an index. Language 2 with landing set
  // starts the name with "WDeuM2".
  const std::size_t lang = language >= 0 && language < 4 ? static_cast<std::size_t>(language) : 0;
  const rules::SquareLabel name = rules::SquareName(row, col, playerColour);
  return std::string(kSpeechPrefixes[lang]) + (landing ? "2" : "1") + name.letter + name.digit;
}

// Unlike BoardThemeAt, an unknown theme gives an empty name here. The view points at string
// literals, so it stays valid.
std::string_view BoardPictureBaseName(int theme) {
  if (theme < 0 || theme >= kThemeCount) return {};
  return kBaseNames[static_cast<std::size_t>(theme)];
}

std::string BoardPackKey(int theme, std::string_view suffix) {
  std::string key(BoardPictureBaseName(theme));
  // Returning before the suffix is added keeps a built-in theme from producing a key such as "v"
  // alone.
  if (key.empty()) return key;
  key += suffix;
  // The suffix is lower-cased too: theme 1 with "V" gives "bod2bmarbv". The cast to unsigned char
  // is needed because tolower is undefined for negative char values.
  for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return key;
}

}  // namespace quarnel::board_view
