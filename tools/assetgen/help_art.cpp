// SPDX-License-Identifier: GPL-3.0-or-later
// The diagrams of the help pages: small boards seen from above with the
// player's red men at the bottom, the opponent's ivory men at the top, the
// path of a move drawn as arrows and every captured piece crossed out. They
// hold no words, so one picture serves every language.
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <vector>

#include "families.h"
#include "piece_art.h"
#include "sink.h"

namespace quarnel::assetgen {

namespace {

constexpr int kSize = 256;
constexpr double kMargin = 8;
constexpr double kCell = (kSize - 2 * kMargin) / 8;

struct Cell {
  int row;  // 0 at the top (the opponent's side)
  int col;
};

enum class Piece { RedMan, RedKing, IvoryMan, IvoryKing };

// A captured piece is crossed out; the piece a move ends as is drawn pale.
enum class Mark { None, Captured, Result };

struct Placed {
  Cell cell;
  Piece piece;
  Mark mark = Mark::None;
};

QPointF Centre(Cell c) { return {kMargin + (c.col + 0.5) * kCell, kMargin + (c.row + 0.5) * kCell}; }

void DrawBoard(QPainter& p) {
  p.fillRect(QRectF(0, 0, kSize, kSize), Hex("#5a3a1c").ToColor());
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const bool dark = (r + c) % 2 == 1;
      p.fillRect(QRectF(kMargin + c * kCell, kMargin + r * kCell, kCell, kCell),
                 (dark ? Hex("#3f7a4a") : Hex("#f1e6c8")).ToColor());
    }
}

void DrawPlaced(QPainter& p, const Placed& placed) {
  const bool red = placed.piece == Piece::RedMan || placed.piece == Piece::RedKing;
  const bool king = placed.piece == Piece::RedKing || placed.piece == Piece::IvoryKing;
  const QPointF centre = Centre(placed.cell);
  const QRectF box(centre.x() - kCell * 0.42, centre.y() - kCell * 0.36, kCell * 0.84, kCell * 0.72);
  if (placed.mark != Mark::None) p.setOpacity(0.55);
  DrawPiece(p, box, red ? kRedPiece : kIvoryPiece, king, true);
  p.setOpacity(1.0);
  if (placed.mark == Mark::Captured) {
    p.setPen(QPen(QColor(20, 20, 20), 4, Qt::SolidLine, Qt::RoundCap));
    const double d = kCell * 0.28;
    p.drawLine(centre + QPointF(-d, -d), centre + QPointF(d, d));
    p.drawLine(centre + QPointF(-d, d), centre + QPointF(d, -d));
  }
}

// The path of a move from cell to cell, with a head on its last leg.
void DrawPath(QPainter& p, const std::vector<Cell>& path) {
  const QColor colour(255, 210, 40);
  QPainterPath line(Centre(path.front()));
  for (std::size_t i = 1; i < path.size(); ++i) line.lineTo(Centre(path[i]));
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0, 0, 0, 150), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(line);
  p.setPen(QPen(colour, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(line);
  const QPointF tip = Centre(path.back());
  const QPointF from = Centre(path[path.size() - 2]);
  const double angle = std::atan2(tip.y() - from.y(), tip.x() - from.x());
  const double length = kCell * 0.45;
  QPolygonF head;
  head << tip << tip - QPointF(length * std::cos(angle - 0.45), length * std::sin(angle - 0.45))
       << tip - QPointF(length * std::cos(angle + 0.45), length * std::sin(angle + 0.45));
  p.setPen(QPen(QColor(0, 0, 0, 150), 2));
  p.setBrush(colour);
  p.drawPolygon(head);
}

QImage Diagram(const std::vector<Placed>& pieces, const std::vector<std::vector<Cell>>& paths) {
  QImage image(kSize, kSize, QImage::Format_ARGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  DrawBoard(p);
  for (const Placed& placed : pieces) DrawPlaced(p, placed);
  for (const auto& path : paths) DrawPath(p, path);
  p.end();
  return image;
}

QImage StartPosition() {
  std::vector<Placed> pieces;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if ((r + c) % 2 == 1 && (r < 3 || r > 4)) pieces.push_back({{r, c}, r < 3 ? Piece::IvoryMan : Piece::RedMan});
  return Diagram(pieces, {});
}

}  // namespace

void MakeHelpArt(AssetSink& sink) {
  if (sink.Wants("HelpStart")) sink.Picture("HelpStart", StartPosition());
  // A capture is due: the man on the left must jump, the quiet step of the
  // man on the right is not allowed.
  if (sink.Wants("HelpCapture"))
    sink.Picture("HelpCapture", Diagram({{{5, 2}, Piece::RedMan},
                                         {{4, 3}, Piece::IvoryMan, Mark::Captured},
                                         {{5, 6}, Piece::RedMan},
                                         {{1, 4}, Piece::IvoryMan},
                                         {{0, 1}, Piece::IvoryMan}},
                                        {{{5, 2}, {3, 4}}}));
  // A capture goes on with the same piece while it can.
  if (sink.Wants("HelpChain"))
    sink.Picture("HelpChain", Diagram({{{7, 0}, Piece::RedMan},
                                       {{6, 1}, Piece::IvoryMan, Mark::Captured},
                                       {{4, 3}, Piece::IvoryMan, Mark::Captured},
                                       {{2, 3}, Piece::IvoryMan, Mark::Captured},
                                       {{0, 5}, Piece::IvoryMan},
                                       {{6, 7}, Piece::RedMan}},
                                      {{{7, 0}, {5, 2}, {3, 4}, {1, 2}}}));
  // A man crowned by a jump goes on jumping as a king, backwards too.
  if (sink.Wants("HelpCrown"))
    sink.Picture("HelpCrown", Diagram({{{2, 1}, Piece::RedMan},
                                       {{2, 5}, Piece::RedKing, Mark::Result},
                                       {{1, 2}, Piece::IvoryMan, Mark::Captured},
                                       {{1, 4}, Piece::IvoryMan, Mark::Captured},
                                       {{0, 7}, Piece::IvoryMan},
                                       {{4, 5}, Piece::RedMan}},
                                      {{{2, 1}, {0, 3}, {2, 5}}}));
}

}  // namespace quarnel::assetgen
