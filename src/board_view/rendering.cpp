// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/rendering.h"

#include <QPainter>

#include "board_view/geometry.h"

namespace quarnel::board_view {

namespace {

// Index into the piece picture arrays.
constexpr std::size_t PieceIndex(Slot slot, bool king) { return (slot == Slot::White ? 2 : 0) + (king ? 1 : 0); }

const std::array<PieceSetInfo, kPieceSetCount> kPieceSets = {{
    {{"ImageSRed1", "ImageDRed1", "ImageSmSR1", "ImageSmDR1"},
     {"ImageSWhite1", "ImageDWhite1", "ImageSmSW1", "ImageSmDW1"},
     "GPopR",
     "GPopW",
     qRgb(255, 0, 0),
     qRgb(128, 128, 128)},
    {{"ImageSRed3", "ImageDRed3", "ImageSmSR3", "ImageSmDR3"},
     {"ImageSWhite3", "ImageDWhite3", "ImageSmSW3", "ImageSmDW3"},
     "GPopR",
     "GPopB",
     qRgb(255, 0, 0),
     qRgb(0, 0, 255)},
    {{"ImageSRed2", "ImageDRed2", "ImageSmSR2", "ImageSmDR2"},
     {"ImageSWhite2", "ImageDWhite2", "ImageSmSW2", "ImageSmDW2"},
     "GPopF",
     "GPopY",
     qRgb(180, 90, 173),
     qRgb(197, 146, 79)},
    {{"G1CheckR", "G1DamkaR", "G1CheckRSm", "G1DamkaRSm"},
     {"G1CheckB", "G1DamkaB", "G1CheckBSm", "G1DamkaBSm"},
     "GPopR",
     "GPopB",
     qRgb(255, 0, 0),
     qRgb(0, 0, 255)},
}};

constexpr int kFallbackPieceSet = 1;

// The picture as 32-bit ARGB, so that painting and pixel reads agree.
QImage Argb(const QImage& image) {
  return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Copies `source` over `target` at (x, y), replacing the pixels there.
void Replace(QImage& target, int x, int y, const QImage& source) {
  QPainter p(&target);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(x, y, source);
}

}  // namespace

const PieceSetInfo& PieceSetAt(int set) {
  if (set < 0 || set >= kPieceSetCount) set = kFallbackPieceSet;
  return kPieceSets[static_cast<std::size_t>(set)];
}

Slot SlotOfCode(int code, int playerColour) {
  const bool sideOne = code == rules::Man1 || code == rules::King1;
  // With colour 2 the local player's pieces (side 2) are white; with colour 1 red.
  if (playerColour == 1) return sideOne ? Slot::White : Slot::Red;
  return sideOne ? Slot::Red : Slot::White;
}

QColor SideTextColour(int side, int playerColour, int pieceSet) {
  const PieceSetInfo& set = PieceSetAt(pieceSet);
  const Slot slot = SlotOfCode(side == 1 ? rules::Man1 : rules::Man2, playerColour);
  return QColor(slot == Slot::Red ? set.redText : set.whiteText);
}

int MaterialCount::Balance() const { return Rnd((1.5 * kings2 + men2 - men1 - 1.5 * kings1) * 2); }

MaterialCount CountMaterial(const rules::Board& board) {
  MaterialCount c;
  for (int r = rules::kFirstRow; r <= rules::kLastRow; ++r)
    for (int col = rules::kFirstRow; col <= rules::kLastRow; ++col) switch (board.at(r, col)) {
        case rules::Man1:
          ++c.men1;
          break;
        case rules::Man2:
          ++c.men2;
          break;
        case rules::King1:
          ++c.kings1;
          break;
        case rules::King2:
          ++c.kings2;
          break;
        default:
          break;
      }
  return c;
}

// The six steps run in order, each seeing the leader left by the one before:
// first a lead that changes hands (both figures play), then a new lead from
// level (the leader's figure plays), then a return to level (the old
// leader's figure plays).
void LeaderState::Update(int balance, int playerColour, LeaderFigurePair& figures) {
  const bool redAhead = (balance < 0 && playerColour == 2) || (balance > 0 && playerColour == 1);
  const bool whiteAhead = (balance > 0 && playerColour == 2) || (balance < 0 && playerColour == 1);
  const auto resting = [&figures](Slot s) { return !figures.IsAnimating(s); };
  const auto startBoth = [&figures] {
    figures.Start(Slot::Red);
    figures.Start(Slot::White);
  };
  if (m_leader == 1 && whiteAhead && resting(Slot::Red) && resting(Slot::White)) {
    startBoth();
    m_leader = 2;
  }
  if (m_leader == 2 && redAhead && resting(Slot::Red) && resting(Slot::White)) {
    startBoth();
    m_leader = 1;
  }
  if (m_leader == 0 && whiteAhead && resting(Slot::White)) {
    figures.Start(Slot::White);
    m_leader = 2;
  }
  if (m_leader == 0 && redAhead && resting(Slot::Red)) {
    figures.Start(Slot::Red);
    m_leader = 1;
  }
  if (m_leader == 1 && balance == 0 && resting(Slot::Red)) {
    figures.Start(Slot::Red);
    m_leader = 0;
  }
  if (m_leader == 2 && balance == 0 && resting(Slot::White)) {
    figures.Start(Slot::White);
    m_leader = 0;
  }
}

QImage WithColourKeyTransparency(const QImage& picture) {
  if (picture.isNull()) return picture;
  QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  bool anyTransparent = false;
  for (int y = 0; y < image.height() && !anyTransparent; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(line[x]) != 255) {
        anyTransparent = true;
        break;
      }
  }
  if (!anyTransparent) {
    const QRgb key = image.pixel(0, image.height() - 1) | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if ((line[x] | 0xFF000000u) == key) line[x] = 0;
    }
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void BoardRenderer::LoadBuiltin(int theme) {
  const bool alternative = theme == 7;
  m_theme = alternative ? 7 : 0;
  m_cleanBoard = Argb(BuiltinPicture(alternative ? "ImageBoardA" : "ImageBoard"));
  m_reversedRanks = Argb(BuiltinPicture(alternative ? "ImageBoardVA" : "ImageBoardV"));
  m_reversedFiles = Argb(BuiltinPicture(alternative ? "ImageBoardGA" : "ImageBoardG"));
}

bool BoardRenderer::LoadFromPack(int theme, const QStringList& packFolders) {
  ResourcePack pack("boards");
  if (!pack.Load(PackCandidates(packFolders, kBoardPackFile))) return false;
  const QString base = QString::fromStdString(BoardPackKey(theme, ""));
  QImage board = pack.Picture(base);
  QImage ranks = pack.Picture(base + "v");
  QImage files = pack.Picture(base + "g");
  const BoardTheme& t = BoardThemeAt(theme);
  // A pack that lacks a picture, or holds one of the wrong size, is as good
  // as no pack: the cells would not lie where the geometry says.
  if (board.isNull() || ranks.isNull() || files.isNull() || board.width() != t.pictureWidth ||
      board.height() != t.pictureHeight)
    return false;
  m_theme = theme;
  m_cleanBoard = Argb(board);
  m_reversedRanks = Argb(ranks);
  m_reversedFiles = Argb(files);
  return true;  // the pack is released here; the pictures are our own copies
}

BoardRenderer::BoardLoad BoardRenderer::LoadBoardPictures(int theme, const QStringList& packFolders) {
  BoardLoad result;
  if (theme < 0 || theme >= kThemeCount) theme = 0;
  if (theme == 0 || theme == 7) {
    LoadBuiltin(theme);
  } else if (!LoadFromPack(theme, packFolders)) {
    result.packMissing = true;
    LoadBuiltin(0);
  }
  result.theme = m_theme;

  // The picture's own strips, to put back when the player moves first.
  const BoardTheme& t = BoardThemeAt(m_theme);
  m_savedFiles = m_cleanBoard.copy(t.fileStripX, t.fileStripY, m_reversedFiles.width(), m_reversedFiles.height());
  m_savedRanks = m_cleanBoard.copy(t.rankStripX, t.rankStripY, m_reversedRanks.width(), m_reversedRanks.height());
  m_reversed = false;
  if (m_background.size() != m_cleanBoard.size()) m_background = QImage();
  ComposeBoard();
  return result;
}

void BoardRenderer::LoadPiecePictures(int set) {
  m_pieceSet = set < 0 || set >= kPieceSetCount ? kFallbackPieceSet : set;
  const PieceSetInfo& info = PieceSetAt(m_pieceSet);
  for (const Slot slot : {Slot::Red, Slot::White}) {
    const auto& names = slot == Slot::Red ? info.red : info.white;
    for (const bool king : {false, true}) {
      const std::size_t i = PieceIndex(slot, king);
      m_pieces[i] = WithColourKeyTransparency(BuiltinPicture(names[king ? 1 : 0]));
      m_smallPieces[i] = WithColourKeyTransparency(BuiltinPicture(names[king ? 3 : 2]));
    }
  }
}

void BoardRenderer::ApplyCoordinateLabels(int playerColour) {
  m_playerColour = playerColour;
  const BoardTheme& t = BoardThemeAt(m_theme);
  m_reversed = playerColour == 1;
  Replace(m_cleanBoard, t.fileStripX, t.fileStripY, m_reversed ? m_reversedFiles : m_savedFiles);
  Replace(m_cleanBoard, t.rankStripX, t.rankStripY, m_reversed ? m_reversedRanks : m_savedRanks);
  ComposeBoard();
}

void BoardRenderer::SetBoardBackground(const QImage& background) {
  m_background = Argb(background);
  ComposeBoard();
}

void BoardRenderer::SetStripBackground(const QImage& background) {
  m_stripBackground = Argb(background);
  m_stripImage = m_stripBackground;
}

// The board as it shows in the window: the window background with the
// picture over it. A 3D picture is transparent around the board, so the
// window shows through there; before a layout has given the background the
// surround simply stays transparent.
void BoardRenderer::ComposeBoard() {
  if (m_background.size() == m_cleanBoard.size()) {
    m_composed = m_background.copy();
  } else {
    m_composed = QImage(m_cleanBoard.size(), QImage::Format_ARGB32_Premultiplied);
    m_composed.fill(Qt::transparent);
  }
  QPainter p(&m_composed);
  p.drawImage(0, 0, m_cleanBoard);
  p.end();
  m_boardImage = m_composed.copy();
}

const QImage& BoardRenderer::PiecePicture(Slot slot, bool king) const { return m_pieces[PieceIndex(slot, king)]; }

const QImage& BoardRenderer::SmallPiecePicture(Slot slot, bool king) const {
  return m_smallPieces[PieceIndex(slot, king)];
}

const QImage* BoardRenderer::PictureForCode(int code, bool small) const {
  if (code < rules::Man1 || code > rules::King2) return nullptr;
  const bool king = code == rules::King1 || code == rules::King2;
  const std::size_t i = PieceIndex(SlotOfCode(code, m_playerColour), king);
  return small ? &m_smallPieces[i] : &m_pieces[i];
}

// In 3D the repaired patch starts 4 pixels below the cell's box and is 32
// high: the upper part of the box may hold the top of the piece in the row
// behind, which must survive.
void BoardRenderer::DrawBoardCell(int row, int col, int code) {
  const BoardTheme& t = BoardThemeAt(m_theme);
  PixelPoint at;
  QRect patch;
  if (t.Is3D()) {
    at = CellBox3D(m_theme, col, row);
    patch = QRect(at.x, at.y + 4, kCellSize, kCellSize - 8);
  } else {
    at = CellTopLeft2D(m_theme, row, col);
    patch = QRect(at.x, at.y, t.cellSize, t.cellSize);
  }
  QPainter p(&m_boardImage);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(patch.topLeft(), m_composed, patch);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (const QImage* piece = PictureForCode(code, false)) p.drawImage(at.x, at.y, *piece);
}

void BoardRenderer::RedrawCells(const rules::Board& board) {
  m_boardImage = m_composed.copy();
  for (int r = rules::kFirstRow; r <= rules::kLastRow; ++r)
    for (int c = rules::kFirstRow; c <= rules::kLastRow; ++c) DrawBoardCell(r, c, board.at(r, c));
}

MaterialResult BoardRenderer::DrawMaterialStrip(const rules::Board& board) {
  MaterialResult result;
  result.count = CountMaterial(board);
  result.balance = result.count.Balance();

  m_stripImage = m_stripBackground.copy();
  if (m_stripImage.isNull()) return result;
  const double step = m_stripImage.width() / 12.0;
  QPainter p(&m_stripImage);
  // Top row: the local player's pieces (codes 2 and 4); bottom row the
  // opponent's. Men first, the kings continuing the count.
  const auto drawRow = [&](int y, int men, int kings, int manCode, int kingCode) {
    int k = 0;
    for (int i = 0; i < men; ++i, ++k)
      if (const QImage* pic = PictureForCode(manCode, true)) p.drawImage(Rnd(k * step), y, *pic);
    for (int i = 0; i < kings; ++i, ++k)
      if (const QImage* pic = PictureForCode(kingCode, true)) p.drawImage(Rnd(k * step), y, *pic);
  };
  drawRow(kMaterialTopRowY, result.count.men2, result.count.kings2, rules::Man2, rules::King2);
  drawRow(kMaterialBottomRowY, result.count.men1, result.count.kings1, rules::Man1, rules::King1);
  return result;
}

}  // namespace quarnel::board_view
