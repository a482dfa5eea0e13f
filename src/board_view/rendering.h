// SPDX-License-Identifier: GPL-3.0-or-later
// Turns a position into pixels: the board picture of the current theme with
// coordinate strips that match the first mover, single cells repaired from a
// clean copy, the strip of remaining pieces and the leader figures' logic.
// Everything is drawn into off-screen images; the main window copies them to
// the screen (PresentBoard) in one block.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "board_view/asset_store.h"
#include "rules/board.h"

namespace quarnel::board_view {

inline constexpr int kPieceSetCount = 4;
inline constexpr int kSmallPieceSize = 25;
inline constexpr int kMaterialTopRowY = 5;
inline constexpr int kMaterialBottomRowY = 45;

// The two halves of a piece set. The slot, not the side, decides the
// picture: which side is drawn from which slot depends on who moves first.
enum class Slot { Red, White };

// One piece set: picture names of both slots (man, king, small man, small
// king), the two leader figures and the slots' text colours.
struct PieceSetInfo {
  std::array<const char*, 4> red;
  std::array<const char*, 4> white;
  const char* figureLeft;   // RxGIFAn1: the red slot's figure
  const char* figureRight;  // RxGIFAn2: the white slot's figure
  QRgb redText;
  QRgb whiteText;
};

// The set for a setting value; outside 0..3 the set 1 of a fresh install.
const PieceSetInfo& PieceSetAt(int set);

// The slot that draws pieces with `code` (1..4) when `playerColour` moves
// first. With colour 2 side 1 (codes 1, 3) is red; with colour 1 it is white.
Slot SlotOfCode(int code, int playerColour);

// Colour of the pictures of side 1 (codes 1, 3) or side 2 (codes 2, 4).
QColor SideTextColour(int side, int playerColour, int pieceSet);

// Pieces on the board by code.
struct MaterialCount {
  int men1 = 0;    // code 1
  int men2 = 0;    // code 2
  int kings1 = 0;  // code 3
  int kings2 = 0;  // code 4

  int Total() const { return men1 + men2 + kings1 + kings2; }
  // rnd((1.5 kings2 + men2 - men1 - 1.5 kings1) * 2): positive when the
  // local player (codes 2 and 4) is ahead, a king counting one and a half.
  int Balance() const;
};
MaterialCount CountMaterial(const rules::Board& board);

// What DrawMaterialStrip found: the counts and the balance the leader
// figures follow.
struct MaterialResult {
  MaterialCount count;
  int balance = 0;
};

// The two animated figures beside the board, as the leader logic sees them.
class LeaderFigurePair {
 public:
  virtual ~LeaderFigurePair() = default;
  virtual bool IsAnimating(Slot figure) const = 0;
  virtual void Start(Slot figure) = 0;
};

// Which figure leads: 0 level, 1 the red slot, 2 the white slot. A figure
// plays its animation once when the lead changes hands or returns to level;
// a change is taken only when the figures it needs are at rest, and the
// main window calls Update again when an animation ends, so no change is
// lost. Reset at the start of every game.
class LeaderState {
 public:
  void Reset() { m_leader = 0; }
  int Leader() const { return m_leader; }
  void Update(int balance, int playerColour, LeaderFigurePair& figures);

 private:
  int m_leader = 0;
};

// Off-screen drawing of the board and the strip.
class BoardRenderer {
 public:
  // What LoadBoardPictures did: the theme actually loaded (0 when the pack
  // of the requested one could not be used) and the pack file that was
  // missing, for the "Can`t find " message.
  struct BoardLoad {
    int theme = 0;
    bool packMissing = false;
  };
  static constexpr const char* kBoardPackFile = "NuvBoards02.rcc";

  // Loads the clean board, both saved strips and both reversed strips of
  // `theme`. Themes 0 and 7 are built in; the others come from the board
  // pack beside the program (or one folder up). A missing pack, or one that
  // lacks a picture of the theme, falls back to theme 0.
  BoardLoad LoadBoardPictures(int theme, const QString& programFolder) {
    return LoadBoardPictures(theme, QStringList{programFolder});
  }
  // The same with the pack looked up in several folders in order.
  BoardLoad LoadBoardPictures(int theme, const QStringList& packFolders);
  // Loads the four board pictures and the four small pictures of `set`.
  void LoadPiecePictures(int set);
  // Puts the strips that match `playerColour` into the clean board and
  // copies it into the board image.
  void ApplyCoordinateLabels(int playerColour);
  // The window background under the board image: shown around a 3D board.
  void SetBoardBackground(const QImage& background);
  // The window background under the strip of remaining pieces; its size
  // is the strip's size.
  void SetStripBackground(const QImage& background);

  // Repaints one cell of the board image from the clean board and draws the
  // piece with `code` on it (none for 0 or any other code).
  void DrawBoardCell(int row, int col, int code);
  // Repaints the whole board image: the clean board, then every cell from
  // the far row to the near one so that nearer 3D pieces overlap farther
  // ones. The strip and the presenting are the caller's.
  void RedrawCells(const rules::Board& board);
  // Repaints the strip image: the background, then the small pictures of
  // the remaining pieces in two rows. Returns the counts and the balance.
  MaterialResult DrawMaterialStrip(const rules::Board& board);

  int Theme() const { return m_theme; }
  int PieceSet() const { return m_pieceSet; }
  int PlayerColour() const { return m_playerColour; }
  const QImage& CleanBoard() const { return m_cleanBoard; }
  const QImage& BoardImage() const { return m_boardImage; }
  const QImage& StripImage() const { return m_stripImage; }
  const QImage& PiecePicture(Slot slot, bool king) const;
  const QImage& SmallPiecePicture(Slot slot, bool king) const;
  // Whether a side-1-first game showed the reversed strips last.
  bool ReversedLabels() const { return m_reversed; }

 private:
  void ComposeBoard();
  bool LoadFromPack(int theme, const QStringList& packFolders);
  void LoadBuiltin(int theme);
  const QImage* PictureForCode(int code, bool small) const;

  int m_theme = 0;
  int m_pieceSet = 1;
  int m_playerColour = 2;
  bool m_reversed = false;
  QImage m_cleanBoard;  // the theme's picture with the current strips, own alpha
  QImage m_savedFiles;  // the picture's own strips, kept to restore them
  QImage m_savedRanks;
  QImage m_reversedFiles;  // letters H..A
  QImage m_reversedRanks;  // digits 1..8 from the far edge
  QImage m_background;     // the window under the board image
  QImage m_composed;       // background with the clean board over it: cells are repaired from here
  QImage m_boardImage;
  QImage m_stripBackground;
  QImage m_stripImage;
  std::array<QImage, 4> m_pieces;  // red man, red king, white man, white king
  std::array<QImage, 4> m_smallPieces;
};

// A picture whose transparent parts are given by the colour of its
// bottom-left pixel, as the flat piece sets are drawn; a picture that
// already has transparency is returned as it is.
QImage WithColourKeyTransparency(const QImage& picture);

}  // namespace quarnel::board_view
