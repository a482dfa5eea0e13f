// SPDX-License-Identifier: GPL-3.0-or-later
// The four piece sets. Sets 0 to 2 are opaque pictures whose bottom-left
// pixel is the transparent colour (white, fuchsia, pure red); set 3 has an
// alpha channel. Every large piece stays inside rows 4..31 of its 40 x 40
// picture: on a perspective board a cell is repaired from row 4 of its box
// down, and the far rows are only 28 pixels apart, so a taller piece would
// leave traces on its neighbours.
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "art.h"
#include "families.h"
#include "piece_art.h"
#include "sink.h"

namespace quarnel::assetgen {

void DrawPiece(QPainter& p, const QRectF& box, const PieceColours& c, bool king, bool glossy) {
  const double side = box.height() * 0.22;
  const QRectF top(box.left(), box.top(), box.width(), box.height() - side);
  const QRectF bottom = top.translated(0, side);
  const double rx = top.width() / 2, ry = top.height() / 2;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Side band.
  QPainterPath band;
  band.moveTo(top.left(), top.center().y());
  band.arcTo(bottom, 180, 180);
  band.lineTo(top.right(), top.center().y());
  band.arcTo(top, 0, -180);
  band.closeSubpath();
  QLinearGradient sideGrad(box.left(), 0, box.right(), 0);
  sideGrad.setColorAt(0, c.dark.ToColor());
  sideGrad.setColorAt(0.3, c.base.ToColor());
  sideGrad.setColorAt(0.55, Mix(c.base, c.dark, 0.35).ToColor());
  sideGrad.setColorAt(1, (c.dark * 0.7).ToColor());
  p.setPen(QPen((c.dark * 0.45).ToColor(), 1.0));
  p.setBrush(sideGrad);
  p.drawPath(band);
  // Grooves around the side.
  p.setPen(QPen((c.dark * 0.6).ToColor(0.7), 0.8));
  for (int i = 1; i <= 2; ++i) {
    const QRectF groove = top.translated(0, side * i / 3.0);
    p.drawArc(groove, 180 * 16, 180 * 16);
  }
  // Top face.
  QRadialGradient face(top.center() + QPointF(-rx * 0.35, -ry * 0.5), rx * 1.4);
  face.setColorAt(0, c.light.ToColor());
  face.setColorAt(0.45, c.base.ToColor());
  face.setColorAt(1, Mix(c.base, c.dark, 0.6).ToColor());
  p.setPen(QPen((c.dark * 0.45).ToColor(), 1.0));
  p.setBrush(face);
  p.drawEllipse(top);
  // Concentric rings pressed into the face.
  p.setBrush(Qt::NoBrush);
  for (double k : {0.78, 0.5}) {
    const QRectF ring(top.center().x() - rx * k, top.center().y() - ry * k, 2 * rx * k, 2 * ry * k);
    p.setPen(QPen((c.dark * 0.8).ToColor(0.55), 1.0));
    p.drawEllipse(ring.translated(0.4, 0.5));
    p.setPen(QPen(Mix(c.light, Rgb{1, 1, 1}, 0.3).ToColor(0.45), 0.8));
    p.drawEllipse(ring.translated(-0.3, -0.4));
  }
  if (king) {
    // A crown lying on the face, flattened like the face itself.
    p.save();
    p.translate(top.center());
    p.scale(rx / 10.0, ry / 10.0 * 1.25);
    QPainterPath crown;
    crown.moveTo(-6.5, 3.5);
    crown.lineTo(-7.5, -4);
    crown.lineTo(-3.5, -0.5);
    crown.lineTo(0, -6);
    crown.lineTo(3.5, -0.5);
    crown.lineTo(7.5, -4);
    crown.lineTo(6.5, 3.5);
    crown.closeSubpath();
    QLinearGradient gold(0, -6, 0, 4);
    gold.setColorAt(0, Mix(c.crown, Rgb{1, 1, 1}, 0.45).ToColor());
    gold.setColorAt(1, c.crown.ToColor());
    p.setPen(QPen(c.crownEdge.ToColor(), 0.9));
    p.setBrush(gold);
    p.drawPath(crown);
    p.setBrush(c.crownEdge.ToColor());
    p.setPen(Qt::NoPen);
    for (double x : {-7.5, 0.0, 7.5}) p.drawEllipse(QPointF(x, x == 0 ? -6 : -4), 1.1, 1.1);
    p.restore();
  }
  if (glossy) {
    QRadialGradient shine(top.center() + QPointF(-rx * 0.35, -ry * 0.45), rx * 0.7);
    shine.setColorAt(0, QColor(255, 255, 255, 150));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(top);
  }
  p.restore();
}

const PieceColours kRedPiece{Hex("#c8201c"), Hex("#5e0606"), Hex("#ff8070")};
const PieceColours kIvoryPiece{Hex("#ebe2cc"), Hex("#8c7f66"), Hex("#fdfbf2")};
const PieceColours kBluePiece{Hex("#1e3ca8"), Hex("#081048"), Hex("#7a98ff")};
const PieceColours kVioletPiece{Hex("#8c3aa0"), Hex("#3a0c46"), Hex("#e0a0f0")};
const PieceColours kYellowPiece{Hex("#e8c034"), Hex("#7a5c08"), Hex("#fff6b0"), Hex("#c8281c"), Hex("#5a0a04")};

namespace {

// Opaque picture on the key colour with a hard edge: the key must not bleed
// into the piece, and no pixel of the piece may have exactly the key colour.
QImage KeyedPiece(int size, const QRectF& box, const PieceColours& c, bool king, QRgb key) {
  QImage layer = Canvas(size, size);
  {
    QPainter p(&layer);
    DrawPiece(p, box, c, king, false);
  }
  ThresholdAlpha(layer);
  QImage out(size, size, QImage::Format_RGB888);
  out.fill(QColor::fromRgb(key));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const QRgb px = layer.pixel(x, y);
      if (qAlpha(px) == 0) continue;
      QRgb rgb = px | 0xFF000000u;
      if ((rgb & 0xFFFFFFu) == (key & 0xFFFFFFu)) rgb = qRgb(qRed(rgb) ^ 1, qGreen(rgb), qBlue(rgb) ^ 1);
      out.setPixel(x, y, rgb);
    }
  return out;
}

QImage AlphaPiece(int size, const QRectF& box, const PieceColours& c, bool king, int minRow, int maxRow) {
  QImage shape = Canvas(size, size);
  {
    QPainter p(&shape);
    DrawPiece(p, box, c, king, true);
  }
  QImage out = Canvas(size, size);
  QPainter p(&out);
  p.setClipRect(0, minRow, size, maxRow - minRow + 1);
  DrawSoftShadow(p, shape, QPointF(size * 0.03, size * 0.05), size / 12, 0.5);
  p.drawImage(0, 0, shape);
  p.end();
  return out.convertToFormat(QImage::Format_ARGB32);
}

QRectF LargeBox() { return QRectF(2.5, 4.5, 35, 26.5); }  // rows 4..31
QRectF SmallBox() { return QRectF(1.5, 3, 22, 18); }

struct SetNames {
  const char *man, *king, *smallMan, *smallKing;
};

void MakeKeyedSet(AssetSink& sink, const SetNames& n, const PieceColours& c, QRgb key) {
  if (sink.Wants(n.man)) sink.Picture(n.man, KeyedPiece(40, LargeBox(), c, false, key));
  if (sink.Wants(n.king)) sink.Picture(n.king, KeyedPiece(40, LargeBox(), c, true, key));
  if (sink.Wants(n.smallMan)) sink.Picture(n.smallMan, KeyedPiece(25, SmallBox(), c, false, key));
  if (sink.Wants(n.smallKing)) sink.Picture(n.smallKing, KeyedPiece(25, SmallBox(), c, true, key));
}

void MakeAlphaSet(AssetSink& sink, const SetNames& n, const PieceColours& c) {
  if (sink.Wants(n.man)) sink.Picture(n.man, AlphaPiece(40, LargeBox(), c, false, 4, 31));
  if (sink.Wants(n.king)) sink.Picture(n.king, AlphaPiece(40, LargeBox(), c, true, 4, 31));
  if (sink.Wants(n.smallMan)) sink.Picture(n.smallMan, AlphaPiece(25, SmallBox(), c, false, 0, 24));
  if (sink.Wants(n.smallKing)) sink.Picture(n.smallKing, AlphaPiece(25, SmallBox(), c, true, 0, 24));
}

}  // namespace

void MakePieces(AssetSink& sink) {
  const QRgb white = qRgb(255, 255, 255), fuchsia = qRgb(255, 0, 255), red = qRgb(255, 0, 0);
  // Set 0, white and red, on white.
  MakeKeyedSet(sink, {"ImageSRed1", "ImageDRed1", "ImageSmSR1", "ImageSmDR1"}, kRedPiece, white);
  MakeKeyedSet(sink, {"ImageSWhite1", "ImageDWhite1", "ImageSmSW1", "ImageSmDW1"}, kIvoryPiece, white);
  // Set 1, dark blue and red, on fuchsia.
  MakeKeyedSet(sink, {"ImageSRed3", "ImageDRed3", "ImageSmSR3", "ImageSmDR3"}, kRedPiece, fuchsia);
  MakeKeyedSet(sink, {"ImageSWhite3", "ImageDWhite3", "ImageSmSW3", "ImageSmDW3"}, kBluePiece, fuchsia);
  // Set 2, violet in the red slot and yellow in the white slot, on pure red.
  MakeKeyedSet(sink, {"ImageSRed2", "ImageDRed2", "ImageSmSR2", "ImageSmDR2"}, kVioletPiece, red);
  MakeKeyedSet(sink, {"ImageSWhite2", "ImageDWhite2", "ImageSmSW2", "ImageSmDW2"}, kYellowPiece, red);
  // Set 3, glossy with an alpha channel.
  MakeAlphaSet(sink, {"G1CheckR", "G1DamkaR", "G1CheckRSm", "G1DamkaRSm"}, kRedPiece);
  MakeAlphaSet(sink, {"G1CheckB", "G1DamkaB", "G1CheckBSm", "G1DamkaBSm"}, kBluePiece);
}

}  // namespace quarnel::assetgen
