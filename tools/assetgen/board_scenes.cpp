// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_scenes.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "art.h"
#include "noise.h"

namespace quarnel::assetgen {

namespace {

// The first picture column right of the board frame at height y, and the
// room left there.
double RightOfBoard(const BoardMapper& m, double y, double frameRight) {
  // Heights well above or below the board use the column of its nearest end, so the extrapolated
  // perspective cannot carry objects far away.
  const double v = std::clamp(m.VAt(y), -0.5, 9.0);
  // With the left edge at 60, 40 pixels per cell and a frame of 0.5 this gives 60 + 340 + 4 = 404,
  // four pixels clear of the frame.
  return m.Left(v) + (8 + frameRight) * m.PixelsPerU(v) + 4;
}

// Draws the objects on their own layer, so that one shadow can be made from their joint outline.
// The layer is as large as the picture, so the callback uses picture coordinates.
void Shadowed(QPainter& p, QSize size, const std::function<void(QPainter&)>& draw, QPointF offset = {3, 3}) {
  QImage layer = Canvas(size.width(), size.height());
  {
    // This painter must be finished before the layer is read for the shadow and copied to the
    // picture.
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::Antialiasing);
    draw(lp);
  }
  // The shadow goes down first, and the layer then covers the part of it that lies under the
  // objects.
  DrawSoftShadow(p, layer, offset, 6, 0.55);
  p.drawImage(0, 0, layer);
}

// Moves the origin to the centre, so that the three leaves, the gradient and the stem are all
// given relative to it and turn together with the angle.
void Shamrock(QPainter& p, QPointF c, double r, double angle) {
  p.save();
  p.translate(c);
  p.rotate(angle);
  QRadialGradient g(QPointF(-r * 0.3, -r * 0.3), r * 1.6);
  g.setColorAt(0, QColor(120, 200, 90));
  g.setColorAt(1, QColor(20, 100, 30));
  p.setBrush(g);
  p.setPen(QPen(QColor(10, 60, 20), 0.8));
  for (int i = 0; i < 3; ++i) {
    p.save();
    p.rotate(i * 120);
    QPainterPath leaf;
    leaf.moveTo(0, 0);
    // Both curves meet at -r, but their control points reach up to -1.4r, which raises two lobes
    // with a notch between them.
    leaf.cubicTo(-r * 0.9, -r * 0.6, -r * 0.8, -r * 1.4, 0, -r * 1.0);
    leaf.cubicTo(r * 0.8, -r * 1.4, r * 0.9, -r * 0.6, 0, 0);
    p.drawPath(leaf);
    p.restore();
  }
  p.setPen(QPen(QColor(20, 90, 30), r * 0.18, Qt::SolidLine, Qt::RoundCap));
  // The leaves point up, lower right and lower left, so the stem comes out between the two lower
  // ones.
  p.drawLine(QPointF(0, 0), QPointF(r * 0.4, r * 1.2));
  p.restore();
}

// Five overlapping ribs are painted from left to right, each with its own gradient and outline so
// that the creases stay visible. The stem and the face must follow, as they lie on top of the
// ribs.
void Pumpkin(QPainter& p, QPointF c, double r) {
  for (int i = -2; i <= 2; ++i) {
    QRadialGradient g(c + QPointF(i * r * 0.28 - r * 0.2, -r * 0.3), r * 1.1);
    g.setColorAt(0, QColor(255, 170, 60));
    g.setColorAt(0.7, QColor(230, 110, 10));
    g.setColorAt(1, QColor(150, 60, 0));
    p.setBrush(g);
    p.setPen(QPen(QColor(120, 50, 0), 1));
    // Outer ribs are narrower: 0.64r at the ends against r in the middle. With centres 0.32r apart
    // the whole pumpkin spans 0.96r to each side.
    const double w = r * (1.0 - std::abs(i) * 0.18);
    p.drawEllipse(QRectF(c.x() + i * r * 0.32 - w / 2, c.y() - r * 0.8, w, r * 1.6));
  }
  p.setBrush(QColor(70, 110, 30));
  p.setPen(Qt::NoPen);
  // The stem reaches 0.1r below the top of the ribs, which leaves no gap between them.
  p.drawRoundedRect(QRectF(c.x() - r * 0.1, c.y() - r * 1.1, r * 0.2, r * 0.4), 2, 2);
  // A friendly face lit from inside.
  p.setBrush(QColor(255, 230, 120));
  QPainterPath face;
  face.addPolygon(QPolygonF(
      {c + QPointF(-r * 0.45, -r * 0.2), c + QPointF(-r * 0.2, -r * 0.2), c + QPointF(-r * 0.32, -r * 0.45)}));
  face.addPolygon(
      QPolygonF({c + QPointF(r * 0.45, -r * 0.2), c + QPointF(r * 0.2, -r * 0.2), c + QPointF(r * 0.32, -r * 0.45)}));
  // The mouth is the area between two curves with the same corners. At the middle they lie at
  // 0.225r and 0.375r, so it is 0.15r thick there and runs to points at the ends.
  face.moveTo(c + QPointF(-r * 0.5, r * 0.1));
  face.quadTo(c + QPointF(0, r * 0.65), c + QPointF(r * 0.5, r * 0.1));
  face.quadTo(c + QPointF(0, r * 0.35), c + QPointF(-r * 0.5, r * 0.1));
  p.drawPath(face);
}

// One closed outline, mirrored about c: up over the left wing, back along the scalloped lower edge
// and over the right wing. s is the reach of one wing, so 14 makes a bat 28 pixels wide.
void Bat(QPainter& p, QPointF c, double s) {
  QPainterPath bat;
  bat.moveTo(c);
  bat.cubicTo(c + QPointF(-s * 0.4, -s * 0.5), c + QPointF(-s * 0.9, -s * 0.4), c + QPointF(-s, -s * 0.1));
  bat.quadTo(c + QPointF(-s * 0.7, 0), c + QPointF(-s * 0.55, s * 0.15));
  bat.quadTo(c + QPointF(-s * 0.3, 0), c + QPointF(0, s * 0.2));
  bat.quadTo(c + QPointF(s * 0.3, 0), c + QPointF(s * 0.55, s * 0.15));
  bat.quadTo(c + QPointF(s * 0.7, 0), c + QPointF(s, -s * 0.1));
  bat.cubicTo(c + QPointF(s * 0.9, -s * 0.4), c + QPointF(s * 0.4, -s * 0.5), c);
  p.setBrush(QColor(30, 15, 40));
  p.setPen(Qt::NoPen);
  p.drawPath(bat);
}

void Pebble(QPainter& p, QPointF c, double w, double h, const QColor& col) {
  // The gradient's centre sits up and to the left of the pebble, which puts the light side where
  // other objects here have it.
  QRadialGradient g(c + QPointF(-w * 0.2, -h * 0.3), w * 0.8);
  g.setColorAt(0, col.lighter(150));
  g.setColorAt(1, col.darker(160));
  p.setBrush(g);
  p.setPen(Qt::NoPen);
  p.drawEllipse(c, w / 2, h / 2);
}

void HexNut(QPainter& p, QPointF c, double r) {
  QPolygonF hex;
  // The hexagon has corners at -r and r on the horizontal axis and is flattened to 0.62 of its
  // height, as if seen from above at a slant.
  for (int i = 0; i < 6; ++i) hex << c + QPointF(r * std::cos(i * kPi / 3), r * 0.62 * std::sin(i * kPi / 3));
  // The nut's body is a second hexagon 0.45r lower, plus a rectangle that joins the outermost
  // corners of the two. The top face is painted afterwards and hides their upper parts.
  QPolygonF side = hex.translated(0, r * 0.45);
  QLinearGradient g(c + QPointF(-r, 0), c + QPointF(r, 0));
  g.setColorAt(0, QColor(90, 96, 104));
  g.setColorAt(0.5, QColor(200, 206, 214));
  g.setColorAt(1, QColor(70, 74, 80));
  p.setPen(QPen(QColor(40, 42, 46), 1));
  p.setBrush(g);
  p.drawPolygon(side);
  p.drawRect(QRectF(c.x() - r, c.y(), 2 * r, r * 0.45));
  QLinearGradient top(c + QPointF(-r, -r), c + QPointF(r, r));
  top.setColorAt(0, QColor(230, 234, 240));
  top.setColorAt(1, QColor(120, 126, 134));
  p.setBrush(top);
  p.drawPolygon(hex);
  p.setBrush(QColor(40, 42, 46));
  p.drawEllipse(c, r * 0.42, r * 0.26);
}

// The bolt lies horizontally with its head at the left; len is measured from the head point to the
// right.
void Bolt(QPainter& p, QPointF head, double len, double r) {
  QLinearGradient g(head + QPointF(0, -r), head + QPointF(0, r));
  g.setColorAt(0, QColor(220, 224, 230));
  g.setColorAt(1, QColor(80, 84, 90));
  p.setPen(QPen(QColor(40, 42, 46), 1));
  p.setBrush(g);
  p.drawRect(QRectF(head.x(), head.y() - r * 0.45, len, r * 0.9));
  p.setPen(QPen(QColor(60, 62, 68), 1));
  // Thread lines stand 3 pixels apart whatever the size and begin r from the head point. With a
  // length of 6 and r = 5 just one is drawn.
  for (double x = head.x() + r; x < head.x() + len; x += 3)
    p.drawLine(QPointF(x, head.y() - r * 0.45), QPointF(x + 1.5, head.y() + r * 0.45));
  p.setPen(QPen(QColor(40, 42, 46), 1));
  p.setBrush(g);
  // Painted last, because the head overlaps the start of the shank by 0.1r.
  p.drawRoundedRect(QRectF(head.x() - r * 0.7, head.y() - r, r * 0.8, 2 * r), 2, 2);
}

// Painted from back to front: saucer, cup, red stripe, handle, and last the tea.
void Teacup(QPainter& p, QPointF c, double r) {
  p.setPen(QPen(QColor(120, 20, 20), 1));
  QRadialGradient saucer(c + QPointF(0, r * 0.7), r * 1.4);
  saucer.setColorAt(0, QColor(250, 250, 245));
  saucer.setColorAt(1, QColor(190, 190, 200));
  p.setBrush(saucer);
  p.drawEllipse(c + QPointF(0, r * 0.75), r * 1.25, r * 0.35);
  QPainterPath cup;
  cup.moveTo(c + QPointF(-r, -r * 0.5));
  cup.cubicTo(c + QPointF(-r, r * 0.6), c + QPointF(-r * 0.4, r * 0.8), c + QPointF(0, r * 0.8));
  cup.cubicTo(c + QPointF(r * 0.4, r * 0.8), c + QPointF(r, r * 0.6), c + QPointF(r, -r * 0.5));
  cup.closeSubpath();
  QLinearGradient body(c + QPointF(-r, 0), c + QPointF(r, 0));
  body.setColorAt(0, QColor(200, 200, 210));
  body.setColorAt(0.35, QColor(255, 255, 252));
  body.setColorAt(1, QColor(170, 170, 185));
  p.setBrush(body);
  p.drawPath(cup);
  p.setPen(QPen(QColor(180, 30, 30), 1.6));
  p.drawLine(c + QPointF(-r * 0.95, -r * 0.1), c + QPointF(r * 0.95, -r * 0.1));
  p.setPen(QPen(QColor(190, 190, 200), r * 0.18));
  p.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. From -90
  // over 180 degrees is the right half, open towards the cup.
  p.drawArc(QRectF(c.x() + r * 0.75, c.y() - r * 0.35, r * 0.6, r * 0.7), -90 * 16, 180 * 16);
  p.setPen(QPen(QColor(120, 20, 20), 1));
  p.setBrush(QColor(150, 90, 30));
  // This ellipse is centred on the straight top edge of the cup, so its outline becomes the rim
  // and the edge disappears beneath it.
  p.drawEllipse(c + QPointF(0, -r * 0.5), r, r * 0.28);
}

void Strawberry(QPainter& p, QPointF c, double r, double angle) {
  p.save();
  p.translate(c);
  p.rotate(angle);
  QPainterPath berry;
  berry.moveTo(0, r * 1.1);
  berry.cubicTo(-r * 1.2, r * 0.2, -r * 0.9, -r * 0.8, 0, -r * 0.7);
  berry.cubicTo(r * 0.9, -r * 0.8, r * 1.2, r * 0.2, 0, r * 1.1);
  QRadialGradient g(QPointF(-r * 0.3, -r * 0.2), r * 1.4);
  g.setColorAt(0, QColor(255, 90, 80));
  g.setColorAt(1, QColor(150, 0, 20));
  p.setBrush(g);
  p.setPen(Qt::NoPen);
  p.drawPath(berry);
  p.setBrush(QColor(250, 230, 120));
  Random rng(static_cast<std::uint64_t>(angle * 100 + 7));
  for (int i = 0; i < 9; ++i) p.drawEllipse(QPointF(rng.Range(-0.6, 0.6) * r, rng.Range(-0.4, 0.8) * r), 0.6, 0.9);
  p.setBrush(QColor(40, 130, 40));
  for (int i = 0; i < 5; ++i) {
    p.save();
    p.translate(0, -r * 0.7);
    // Five leaves fan out from the top of the berry at -60, -30, 0, 30 and 60 degrees. The origin
    // is moved there first, so that each turns about its foot.
    p.rotate(-60 + i * 30);
    p.drawEllipse(QPointF(0, -r * 0.25), r * 0.15, r * 0.35);
    p.restore();
  }
  p.restore();
}

void PawPrint(QPainter& p, QPointF c, double s, double angle) {
  p.save();
  p.translate(c);
  // The rotation is set before the scale, so the squeeze acts along the paw's own length. At the
  // angles used, 160 and 175, that is nearly the picture's vertical.
  p.rotate(angle);
  p.scale(1.0, 0.55);  // lying on the ground, seen at an angle
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(110, 80, 40, 200));
  p.drawEllipse(QPointF(0, s * 0.3), s * 0.55, s * 0.45);
  for (int i = 0; i < 4; ++i) {
    // The toes stand at -55, -19, 17 and 53 degrees from straight ahead, on a flattened arc in
    // front of the pad.
    const double a = (-55 + i * 36.0) * kPi / 180;
    p.drawEllipse(QPointF(std::sin(a) * s * 0.75, -std::cos(a) * s * 0.62), s * 0.18, s * 0.24);
  }
  p.restore();
}

// The base point is the foot of the trunk and h sets the scale of everything else. The flat crown
// is painted last and covers the ends of the trunk and of both branches.
void Acacia(QPainter& p, QPointF base, double h) {
  p.setPen(QPen(QColor(40, 25, 20), h * 0.06, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(base, base + QPointF(h * 0.05, -h * 0.7));
  p.drawLine(base + QPointF(h * 0.03, -h * 0.45), base + QPointF(-h * 0.3, -h * 0.75));
  p.drawLine(base + QPointF(h * 0.04, -h * 0.55), base + QPointF(h * 0.35, -h * 0.78));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 25, 20));
  p.drawEllipse(QRectF(base.x() - h * 0.55, base.y() - h * 0.95, h * 1.2, h * 0.28));
}

}  // namespace

void DrawSceneBehind(QPainter& p, SceneKind scene, const BoardMapper& m, QSize size) {
  // The ground drawn by BoardPainter in boards.cpp begins at these same two board lines. If one of
  // them moves, InGround there must move with it, or a gap or an overlap appears.
  const double horizon = m.Y(scene == SceneKind::Castle ? -1.3 : -0.9);
  if (scene == SceneKind::Castle) {
    // A wall of dressed stone with battlements, torches and two banners.
    const double top = 8;
    QLinearGradient sky(0, 0, 0, top + 12);
    sky.setColorAt(0, QColor(60, 80, 130));
    sky.setColorAt(1, QColor(140, 150, 180));
    // The backdrops run 2 pixels past the horizon, so that the ground painted over them leaves no
    // seam.
    p.fillRect(QRectF(0, 0, size.width(), horizon + 2), sky);
    Noise n(2020);
    QPainterPath wall;
    wall.moveTo(0, horizon + 2);
    wall.lineTo(0, top + 10);
    // Each battlement is 20 pixels wide, followed by a gap of 16 that is 10 deep. The last step
    // may end right of the picture, where it is cut off.
    for (double x = 0; x < size.width(); x += 36) {
      wall.lineTo(x, top);
      wall.lineTo(x + 20, top);
      wall.lineTo(x + 20, top + 10);
      wall.lineTo(x + 36, top + 10);
    }
    wall.lineTo(size.width(), horizon + 2);
    wall.closeSubpath();
    QLinearGradient stone(0, top, 0, horizon);
    stone.setColorAt(0, QColor(150, 144, 132));
    stone.setColorAt(1, QColor(96, 92, 84));
    p.setPen(Qt::NoPen);
    p.setBrush(stone);
    p.drawPath(wall);
    p.save();
    // Without this clip the joints would also be drawn across the sky in the gaps between the
    // battlements.
    p.setClipPath(wall);
    p.setPen(QPen(QColor(60, 56, 50), 1));
    int course = 0;
    for (double y = top + 10; y < horizon + 2; y += 11, ++course) {
      p.drawLine(QPointF(0, y), QPointF(size.width(), y));
      // Odd courses start 13 pixels in, half a stone of 26, so that upright joints do not line up
      // from one course to the next.
      for (double x = (course % 2) * 13.0; x < size.width(); x += 26) p.drawLine(QPointF(x, y), QPointF(x, y + 11));
    }
    // Ends the clip and brings back the pen of before the save, which was none; the banners and
    // torches rely on having no outline.
    p.restore();
    for (double x : {size.width() * 0.2, size.width() * 0.8}) {
      QLinearGradient cloth(x - 14, 0, x + 14, 0);
      cloth.setColorAt(0, QColor(110, 10, 20));
      cloth.setColorAt(0.5, QColor(190, 30, 40));
      cloth.setColorAt(1, QColor(110, 10, 20));
      p.setBrush(cloth);
      // The lower corners hang 6 pixels above the horizon and the middle 14, which cuts a notch
      // into the end of the banner.
      QPolygonF banner({QPointF(x - 14, top + 12), QPointF(x + 14, top + 12), QPointF(x + 14, horizon - 6),
                        QPointF(x, horizon - 14), QPointF(x - 14, horizon - 6)});
      p.drawPolygon(banner);
      p.setBrush(QColor(230, 190, 70));
      p.drawEllipse(QPointF(x, (top + horizon) / 2), 6, 6);
    }
    for (double x : {size.width() * 0.5 - 120, size.width() * 0.5 + 120}) {
      QRadialGradient glow(QPointF(x, top + 18), 26);
      glow.setColorAt(0, QColor(255, 220, 120, 200));
      // The glow is fully transparent at radius 26, the radius of the ellipse it fills, so it
      // shows no rim.
      glow.setColorAt(1, QColor(255, 160, 40, 0));
      p.setBrush(glow);
      p.drawEllipse(QPointF(x, top + 18), 26, 26);
      p.setBrush(QColor(70, 50, 30));
      p.drawRect(QRectF(x - 2, top + 20, 4, 14));
      p.setBrush(QColor(255, 200, 60));
      p.drawEllipse(QPointF(x, top + 16), 3.5, 6);
    }
  } else if (scene == SceneKind::Savanna) {
    QLinearGradient sky(0, 0, 0, horizon + 2);
    sky.setColorAt(0, QColor(250, 170, 60));
    sky.setColorAt(1, QColor(255, 225, 150));
    p.fillRect(QRectF(0, 0, size.width(), horizon + 2), sky);
    QRadialGradient sun(QPointF(size.width() * 0.78, horizon), 28);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(0.5, QColor(255, 210, 90));
    sun.setColorAt(1, QColor(255, 160, 40, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    // The sun is centred on the horizon. The ground painted later hides its lower half, so it
    // appears to be setting.
    p.drawEllipse(QPointF(size.width() * 0.78, horizon), 28, 28);
    // Tree heights are fractions of the sky's height, so the crowns stay inside it: 0.9 of the
    // horizon puts the top at about 0.86 of it.
    Acacia(p, QPointF(size.width() * 0.12, horizon + 2), horizon * 0.9);
    Acacia(p, QPointF(size.width() * 0.9, horizon + 2), horizon * 0.7);
  }
}

void DrawSceneInFront(QPainter& p, SceneKind scene, const BoardMapper& m, QSize size, double frameRight) {
  const double h = size.height();
  const double yLow = h - 30, yMid = h * 0.55;
  // Two anchor heights, one near the bottom and one just below the middle. The room between frame
  // and picture edge is measured at each, because the frame's side slants in perspective.
  const double xLow = RightOfBoard(m, yLow, frameRight), xMid = RightOfBoard(m, yMid, frameRight);
  const double roomLow = size.width() - xLow, roomMid = size.width() - xMid;
  switch (scene) {
    case SceneKind::Island:
      // A wolf walked along the beach to the right of the board.
      for (int i = 0; i < 5; ++i) {
        const double y = yMid - 70 + i * 32;
        // The column is worked out anew for each print, so the track follows the slanting frame.
        // Odd prints step 10 pixels aside and turn by 15 degrees, like left and right paws.
        const double x = RightOfBoard(m, y, frameRight) + 14 + (i % 2) * 10;
        PawPrint(p, QPointF(x, y), 11, 160 + (i % 2) * 15);
      }
      break;
    case SceneKind::Shamrocks:
      if (roomMid > 24)
        Shadowed(p, size, [&](QPainter& lp) {
          Shamrock(lp, QPointF(xMid + roomMid / 2, yMid), std::min(12.0, roomMid / 3), 15);
          Shamrock(lp, QPointF(xLow + roomLow / 2, yLow - 10), std::min(9.0, roomLow / 3.5), -25);
        });
      break;
    case SceneKind::Pebbles:
      if (roomLow > 20)
        Shadowed(p, size, [&](QPainter& lp) {
          Pebble(lp, QPointF(xLow + roomLow * 0.45, yLow), std::min(26.0, roomLow * 0.6), 12, QColor(120, 116, 108));
          Pebble(lp, QPointF(xLow + roomLow * 0.6, yLow - 12), std::min(16.0, roomLow * 0.4), 9, QColor(160, 150, 130));
          Pebble(lp, QPointF(xMid + roomMid * 0.5, yMid), std::min(14.0, roomMid * 0.4), 8, QColor(90, 96, 100));
        });
      break;
    case SceneKind::NutsAndBolts:
      if (roomLow > 18)
        Shadowed(p, size, [&](QPainter& lp) {
          // Dividing by 2.4 keeps the nut, 2r wide, inside the gap: a room of 20 gives r of about
          // 8.3 and a width of 16.7.
          HexNut(lp, QPointF(xLow + roomLow / 2, yLow), std::min(10.0, roomLow / 2.4));
          // The shank starts 6 pixels right of the frame's clearance and ends 6 before the picture
          // edge; the maximum keeps its length from falling below 6.
          Bolt(lp, QPointF(xMid + 6, yMid), std::max(6.0, roomMid - 12), 5);
        });
      break;
    case SceneKind::Halloween: {
      const double y = h * 0.3, x = RightOfBoard(m, y, frameRight), room = size.width() - x;
      // The pumpkin is left out where the gap is narrow. In a room of 36 it gets r = 15 and takes
      // up about 29 pixels.
      if (room > 30)
        Shadowed(p, size, [&](QPainter& lp) { Pumpkin(lp, QPointF(x + room / 2, y), std::min(22.0, room / 2.4)); });
    }
      // The bats are placed from the top right corner, need no free room beside the board and cast
      // no shadow.
      Bat(p, QPointF(size.width() - 24, 24), 14);
      Bat(p, QPointF(size.width() - 52, 50), 9);
      break;
    case SceneKind::Plate:
      Shadowed(
          p, size,
          [&](QPainter& lp) {
            // Both berries are placed from the bottom right corner of the picture, not from the
            // board's edge.
            Strawberry(lp, QPointF(size.width() - 26, h - 40), 9, 20);
            Strawberry(lp, QPointF(size.width() - 40, h - 26), 8, -15);
          },
          QPointF(2, 2));
      break;
    case SceneKind::Teacup:
      if (roomLow > 26)
        Shadowed(p, size, [&](QPainter& lp) {
          // Moved 3 pixels left of the middle: the handle reaches 1.35r to the right, the saucer
          // only 1.25r to the left.
          Teacup(lp, QPointF(xLow + roomLow / 2 - 3, yLow - 6), std::min(15.0, roomLow / 2.6));
        });
      break;
    case SceneKind::Savanna:
    case SceneKind::Castle:
    case SceneKind::None:
      break;
  }
}

}  // namespace quarnel::assetgen
