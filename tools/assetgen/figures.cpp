// SPDX-License-Identifier: GPL-3.0-or-later
// The leader figures beside the board: a round little draughts player in
// the colour of a piece set's side. Frame 0 is the figure at rest, frames 1
// to 3 jump up, frame 4 cheers with raised arms, frames 5 to 7 come down
// again; the program stops a figure at frames 0 and 4. Also the hand that
// points at the strip row of the side to move.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "art.h"
#include "families.h"
#include "piece_art.h"
#include "sink.h"

namespace quarnel::assetgen {

namespace {

// How far frame f is from rest towards the cheer, 0..1.
double Lift(int frame) {
  static const double kLift[8] = {0, 0.3, 0.65, 0.9, 1.0, 0.75, 0.4, 0.12};
  return kLift[frame % 8];
}

void DrawFigure(QPainter& p, const PieceColours& c, int frame) {
  const double lift = Lift(frame);
  const double hop = 10 * std::sin(lift * kPi / 2);
  const double w = 80;
  // Shadow on the floor, smaller while in the air.
  QRadialGradient shadow(QPointF(w / 2, 113), 26);
  shadow.setColorAt(0, QColor(0, 0, 0, static_cast<int>(110 - 50 * lift)));
  shadow.setColorAt(1, QColor(0, 0, 0, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(shadow);
  p.drawEllipse(QPointF(w / 2, 113), 26 - 6 * lift, 6);
  p.translate(0, -hop);
  const QColor outline = (c.dark * 0.5).ToColor();
  // Legs and shoes.
  p.setPen(QPen(outline, 1.2));
  for (int side : {-1, 1}) {
    p.setBrush((c.dark * 0.9).ToColor());
    const double spread = 7 + 3 * lift;
    p.drawRoundedRect(QRectF(w / 2 + side * spread - 4, 92, 8, 14), 3, 3);
    p.setBrush(QColor(60, 40, 30));
    p.drawEllipse(QRectF(w / 2 + side * spread - 7 + side * 2, 102, 13, 7));
  }
  // Arms: from hanging (lift 0) to raised in a V (lift 1).
  const QColor skin(246, 204, 166);
  for (int side : {-1, 1}) {
    const QPointF shoulder(w / 2 + side * 17, 62);
    const double angle = (160 - 125 * lift) * kPi / 180;  // from the vertical: hanging to raised
    const QPointF hand = shoulder + QPointF(side * 20 * std::sin(angle), -20 * std::cos(angle));
    p.setPen(QPen(c.base.ToColor(), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(shoulder, hand);
    p.setPen(QPen(outline, 1));
    p.setBrush(skin);
    p.drawEllipse(hand, 4.5, 4.5);
  }
  // Body: a stack of two pieces seen from the side, like a little tower.
  DrawPiece(p, QRectF(w / 2 - 21, 76, 42, 22), c, false, false);
  DrawPiece(p, QRectF(w / 2 - 19, 58, 38, 22), c, false, false);
  // Head.
  QRadialGradient headGrad(QPointF(w / 2 - 5, 36), 22);
  headGrad.setColorAt(0, QColor(255, 228, 200));
  headGrad.setColorAt(1, QColor(222, 168, 128));
  p.setPen(QPen(QColor(150, 100, 70), 1));
  p.setBrush(headGrad);
  p.drawEllipse(QPointF(w / 2, 42), 17, 17);
  // Cap in the side's colour with a crown badge.
  QPainterPath cap;
  cap.moveTo(w / 2 - 18, 36);
  cap.cubicTo(w / 2 - 18, 14, w / 2 + 18, 14, w / 2 + 18, 36);
  cap.closeSubpath();
  QLinearGradient capGrad(0, 18, 0, 36);
  capGrad.setColorAt(0, c.light.ToColor());
  capGrad.setColorAt(1, c.base.ToColor());
  p.setPen(QPen(outline, 1));
  p.setBrush(capGrad);
  p.drawPath(cap);
  p.setBrush(c.crown.ToColor());
  p.setPen(QPen(c.crownEdge.ToColor(), 0.8));
  p.drawPolygon(QPolygonF({QPointF(w / 2 - 5, 30), QPointF(w / 2 - 6, 23), QPointF(w / 2 - 2, 27), QPointF(w / 2, 21),
                           QPointF(w / 2 + 2, 27), QPointF(w / 2 + 6, 23), QPointF(w / 2 + 5, 30)}));
  // Face: eyes look up when cheering, the mouth opens.
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  for (int side : {-1, 1}) p.drawEllipse(QPointF(w / 2 + side * 6, 42), 4, 4.6);
  p.setBrush(QColor(30, 30, 40));
  for (int side : {-1, 1}) p.drawEllipse(QPointF(w / 2 + side * 6 + 0.5, 42.5 - 1.5 * lift), 2, 2.3);
  p.setBrush(QColor(240, 130, 130, 120));
  for (int side : {-1, 1}) p.drawEllipse(QPointF(w / 2 + side * 11, 49), 3, 2);
  if (lift > 0.5) {
    p.setBrush(QColor(150, 30, 30));
    p.drawEllipse(QPointF(w / 2, 51), 4.5, 2.5 + 2.5 * lift);
  } else {
    p.setPen(QPen(QColor(120, 40, 30), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(w / 2 - 6, 44, 12, 8), 200 * 16, 140 * 16);
  }
  if (frame == 4) {
    // Sparkles of joy.
    p.setPen(QPen(QColor(255, 210, 60), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (const QPointF& s : {QPointF(10, 18), QPointF(70, 14), QPointF(66, 40)}) {
      p.drawLine(s + QPointF(-4, 0), s + QPointF(4, 0));
      p.drawLine(s + QPointF(0, -4), s + QPointF(0, 4));
    }
  }
}

// A white glove pointing right, moving to and fro.
void DrawHand(QPainter& p, int frame) {
  const double dx = 4 * std::sin(frame * 2 * kPi / 8);
  p.translate(dx + 4, 0);
  QPainterPath glove;
  glove.addRoundedRect(QRectF(6, 9, 26, 20), 8, 8);
  glove.addRoundedRect(QRectF(24, 11, 24, 8), 4, 4);  // pointing finger
  glove.addEllipse(QRectF(20, 4, 12, 9));             // thumb
  glove.setFillRule(Qt::WindingFill);
  const QPainterPath shape = glove.simplified();
  QLinearGradient g(0, 4, 0, 30);
  g.setColorAt(0, QColor(255, 255, 255));
  g.setColorAt(1, QColor(200, 205, 215));
  p.setPen(QPen(QColor(40, 40, 50), 1.5));
  p.setBrush(g);
  p.drawPath(shape);
  p.setPen(QPen(QColor(120, 120, 135), 1));
  for (int i = 0; i < 3; ++i) p.drawLine(QPointF(12 + i * 6, 19), QPointF(12 + i * 6, 27));
  p.setBrush(QColor(60, 60, 70));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0, 10, 8, 18), 3, 3);  // cuff
}

}  // namespace

void MakeFigures(AssetSink& sink) {
  const struct {
    const char* name;
    const PieceColours* colours;
  } figures[] = {{"GPopR", &kRedPiece},
                 {"GPopW", &kIvoryPiece},
                 {"GPopB", &kBluePiece},
                 {"GPopF", &kVioletPiece},
                 {"GPopY", &kYellowPiece}};
  for (const auto& f : figures) {
    if (!sink.Wants(f.name)) continue;
    sink.Anim(f.name, Animate(80, 120, 8, 90, [&](QPainter& p, int i) { DrawFigure(p, *f.colours, i); }));
  }
  if (sink.Wants("GHand")) sink.Anim("GHand", Animate(60, 35, 8, 80, DrawHand));
}

}  // namespace quarnel::assetgen
