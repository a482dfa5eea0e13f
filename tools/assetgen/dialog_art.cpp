// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures and animations of the dialogs and small windows: the result and
// Top 10 animations, question and warning signs, flags, the welcome and
// dedication animations, the logo, the splash sprites, the drag cursor and
// the frame of the move list.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "art.h"
#include "families.h"
#include "noise.h"
#include "piece_art.h"
#include "scene_art.h"
#include "sink.h"

namespace quarnel::assetgen {

namespace {

// Paints the animations and still pictures of the dialogs with QPainter and hands them to the sink
// under fixed names. Control enters at MakeDialogArt, which asks the sink whether it wants a name
// before drawing anything for it. An animated picture is a function of a painter and a frame
// number, passed to Animate; a still is a function that builds and returns a finished QImage. The
// drawing functions keep nothing from one frame to the next: positions, colours and angles are
// worked out from the frame number alone. Many contain the length of their cycle as a constant, so
// the frame counts in MakeDialogArt and those constants have to be changed together.
double EaseOut(double t) { return 1 - (1 - t) * (1 - t); }

// Joins ten points 36 degrees apart that alternate between the full radius and 0.42 of it. Y grows
// downwards in Qt, so the starting angle of minus 90 degrees puts the first tip straight up.
void Star(QPainter& p, QPointF c, double r, const QColor& colour) {
  QPainterPath star;
  for (int i = 0; i < 10; ++i) {
    const double rr = i % 2 ? r * 0.42 : r;
    const double a = -kPi / 2 + i * kPi / 5;
    const QPointF pt = c + QPointF(rr * std::cos(a), rr * std::sin(a));
    if (i == 0)
      star.moveTo(pt);
    else
      star.lineTo(pt);
  }
  star.closeSubpath();
  p.setPen(QPen(colour.darker(180), 0.8));
  p.setBrush(colour);
  p.drawPath(star);
}

// Fireworks bursting one after another while the cup stands in the middle;
// frame 0 is the cup alone (the drawn-game picture), frame 14 the finale.
void DrawWin(QPainter& p, int frame) {
  const QColor colours[3] = {QColor(255, 80, 80), QColor(90, 200, 255), QColor(255, 220, 60)};
  const QPointF centres[3] = {QPointF(22, 22), QPointF(80, 18), QPointF(50, 10)};
  for (int b = 0; b < 3; ++b) {
    // The bursts start at frames 1, 5 and 9 and take six frames to open. After that t stays at 1,
    // so a finished burst remains as a faint ring of radius 22 and alpha 102 until the end instead
    // of vanishing.
    const int start = 1 + b * 4;
    if (frame < start) continue;
    const double t = std::min(1.0, (frame - start) / 6.0);
    const double r = 6 + 16 * EaseOut(t);
    QColor c = colours[b];
    c.setAlpha(static_cast<int>(255 * (1 - 0.6 * t)));
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 10; ++k) {
      // Adding b, in radians, turns each burst a little so that the three do not show their rays
      // at the same angles.
      const double a = k * kPi / 5 + b;
      const QPointF d(std::cos(a), std::sin(a));
      p.drawLine(centres[b] + d * (r * 0.55), centres[b] + d * r);
    }
  }
  // Frame 0 has to show the cup at full size because it also serves as a still. The growth
  // therefore begins at frame 1 with a factor of about 0.87 and is back at 1 in frame 14.
  const double grow = frame == 0 ? 1.0 : 0.85 + 0.15 * EaseOut(std::min(1.0, frame / 14.0));
  const double w = 46 * grow, h = 64 * grow;
  // The rectangle's top is 88 - h, so the foot stays at y = 88 and the cup grows upwards from
  // where it stands.
  DrawCup(p, QRectF(50 - w / 2, 88 - h, w, h), std::min(frame, 7), 8, frame > 0);
  if (frame >= 14) {
    Star(p, QPointF(18, 60), 7, QColor(255, 220, 60));
    Star(p, QPointF(84, 56), 6, QColor(255, 220, 60));
    Star(p, QPointF(50, 16), 8, QColor(255, 240, 120));
  }
}

// A red piece cracks and a small rain cloud gathers over it.
void DrawLose(QPainter& p, int frame) {
  const double t = std::min(1.0, frame / 14.0);
  DrawPiece(p, QRectF(22, 54, 56, 32), kRedPiece, false, false);
  if (frame >= 4) {
    p.setPen(QPen(QColor(40, 10, 10), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The crack is already there at frame 4, but with k = 0 it is a straight line from y = 56 to
    // 66. By frame 10 it has bent into the zigzag (46, 62), (53, 68), (48, 76).
    const double k = std::min(1.0, (frame - 4) / 6.0);
    QPainterPath crack;
    crack.moveTo(50, 56);
    crack.lineTo(50 - 4 * k, 62 * 1.0);
    crack.lineTo(50 + 3 * k, 64 + 4 * k);
    crack.lineTo(50 - 2 * k, 66 + 10 * k);
    p.drawPath(crack);
  }
  // The cloud sinks from y = 6 to 22, fast at first, while its alpha rises evenly from 80 to 255.
  // Both settle at frame 14; the rain below hangs from cloudY and so follows the cloud down.
  const double cloudX = 50, cloudY = 6 + 16 * EaseOut(t);
  QColor grey(110, 116, 130, static_cast<int>(80 + 175 * t));
  p.setPen(Qt::NoPen);
  p.setBrush(grey);
  for (const QPointF& o : {QPointF(-14, 4), QPointF(0, 0), QPointF(14, 4), QPointF(-6, 8), QPointF(8, 8)})
    p.drawEllipse(QPointF(cloudX, cloudY) + o, 11, 8);
  if (frame >= 8) {
    p.setPen(QPen(QColor(120, 170, 255, 200), 1.4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 6; ++i) {
      const double x = 34 + i * 6.5;
      // Each drop falls 5 pixels a frame and wraps after 22, which makes six drops look like
      // steady rain. The i * 7 staggers them: at frame 8 drop 0 is 18 pixels into its fall and
      // drop 1 only 3.
      const double y = cloudY + 14 + std::fmod(frame * 5.0 + i * 7, 22.0);
      p.drawLine(QPointF(x, y), QPointF(x - 1.5, y + 5));
    }
  }
}

// A safe whose door swings open on a medal (Top 10 reached) or on an empty
// shelf with a cobweb (not reached); the animation stops at frame 10.
void DrawSafe(QPainter& p, int frame, bool medal) {
  // Runs from 0 (shut) to 1 (open) and drives the door, the glow and the perspective. Frames after
  // 10 repeat the open position.
  const double open = std::min(1.0, frame / 10.0);
  QLinearGradient steel(0, 0, 120, 120);
  steel.setColorAt(0, QColor(120, 130, 140));
  steel.setColorAt(1, QColor(50, 56, 64));
  p.setPen(QPen(QColor(20, 24, 28), 1.5));
  p.setBrush(steel);
  p.drawRoundedRect(QRectF(8, 8, 104, 104), 8, 8);
  const QRectF inside(20, 20, 80, 80);
  p.setBrush(QColor(30, 26, 22));
  p.drawRect(inside);
  if (medal) {
    // The glow starts at frame 4 with alpha 80 and reaches 200 when the door is fully open. It is
    // painted before the medal so that it lies behind it.
    if (open > 0.3) DrawGlow(p, inside.center(), 40, QColor(255, 220, 100, static_cast<int>(200 * open)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 40));
    p.drawPolygon(QPolygonF({QPointF(52, 30), QPointF(68, 30), QPointF(64, 58), QPointF(56, 58)}));
    QRadialGradient gold(QPointF(56, 64), 20);
    gold.setColorAt(0, QColor(255, 240, 150));
    gold.setColorAt(1, QColor(200, 140, 20));
    p.setPen(QPen(QColor(120, 80, 10), 1));
    p.setBrush(gold);
    p.drawEllipse(QPointF(60, 70), 16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(140, 90, 10));
    p.drawPath(CentredText("10", SansFont(14, true), QPointF(60, 70)));
  } else {
    p.setPen(QPen(QColor(200, 200, 210, 140), 0.8));
    // The web hangs in the upper left corner of the shelf: five threads of length 30 fan out from
    // (20, 20), from level to about 80 degrees downwards.
    for (int i = 0; i < 5; ++i)
      p.drawLine(QPointF(20, 20), QPointF(20 + 30 * std::cos(i * 0.35), 20 + 30 * std::sin(i * 0.35)));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at -90 and spanning 90 gives the lower right quarter of each circle, the part that lies
    // inside the safe.
    for (double r : {10.0, 18.0, 26.0}) p.drawArc(QRectF(20 - r, 20 - r, 2 * r, 2 * r), -90 * 16, 90 * 16);
    p.setPen(QPen(QColor(90, 80, 70), 2));
    p.drawLine(QPointF(24, 80), QPointF(96, 80));
  }
  // The door, swinging towards the viewer on its left hinges.
  const double w = 80 * std::cos(open * kPi * 0.45);
  if (w > 1) {
    QLinearGradient door(20, 0, 20 + w, 0);
    door.setColorAt(0, QColor(150, 160, 170));
    door.setColorAt(1, QColor(80, 88, 98));
    p.setPen(QPen(QColor(20, 24, 28), 1.2));
    p.setBrush(door);
    // The hinge side keeps its height while the free edge grows by up to 8 pixels at the top and
    // bottom, which makes the door appear to come forward.
    p.drawPolygon(QPolygonF(
        {QPointF(20, 20), QPointF(20 + w, 20 - 8 * open), QPointF(20 + w, 100 + 8 * open), QPointF(20, 100)}));
    // The dial is left out once the door is too narrow to carry it: at frame 8 the width is about
    // 34 and it is drawn, at frame 9 about 23.5 and it is not. Its horizontal radius shrinks with
    // the door, from 12 at full width.
    if (w > 30) {
      const QPointF dial(20 + w * 0.55, 60);
      p.setBrush(QColor(200, 200, 206));
      p.drawEllipse(dial, 12 * w / 80, 12);
      p.save();
      p.translate(dial);
      // The pointer turns 36 degrees a frame about the dial's centre. The save and restore around
      // it keep this turn away from later drawing.
      p.rotate(frame * 36);
      p.setPen(QPen(QColor(40, 40, 46), 2));
      p.drawLine(QPointF(0, 0), QPointF(0, -9));
      p.restore();
    }
  }
}

void DrawExitQuestion(QPainter& p, int frame) {
  // An open door with a green arrow leaving through it.
  p.setPen(QPen(QColor(40, 24, 10), 1));
  p.setBrush(QColor(100, 64, 32));
  p.drawRect(QRectF(52, 4, 44, 72));
  QRadialGradient light(QPointF(74, 40), 40);
  light.setColorAt(0, QColor(255, 245, 200));
  light.setColorAt(1, QColor(240, 190, 90));
  p.setBrush(light);
  p.drawRect(QRectF(58, 10, 32, 66));
  p.setBrush(QColor(140, 90, 46));
  // The open leaf shares the edge x = 58 with the lit doorway, and its outer edge is taller, so it
  // seems to stand out towards the viewer.
  p.drawPolygon(QPolygonF({QPointF(58, 10), QPointF(46, 4), QPointF(46, 82), QPointF(58, 76)}));
  // The arrow's tail moves from 6 to 54 in steps of 8 and wraps back to 6 at frame 7. All the
  // arrow's points are offsets from x, so the shape travels unchanged.
  const double x = 6 + std::fmod(frame * 8.0, 56.0);
  QPainterPath arrow;
  arrow.moveTo(x, 36);
  arrow.lineTo(x + 20, 36);
  arrow.lineTo(x + 20, 28);
  arrow.lineTo(x + 34, 42);
  arrow.lineTo(x + 20, 56);
  arrow.lineTo(x + 20, 48);
  arrow.lineTo(x, 48);
  arrow.closeSubpath();
  QLinearGradient g(0, 28, 0, 56);
  g.setColorAt(0, QColor(120, 230, 100));
  g.setColorAt(1, QColor(20, 130, 30));
  p.setBrush(g);
  p.setPen(QPen(QColor(10, 70, 10), 1));
  p.save();
  p.setClipRect(QRectF(0, 0, 90, 80));
  p.drawPath(arrow);
  p.restore();
}

void DrawBack(QPainter& p, int frame) {
  // A curved arrow swinging back to the left: "to the menu".
  const double dx = 6 * std::sin(frame * 2 * kPi / 8);
  p.translate(dx, 0);
  QPainterPath arc;
  arc.moveTo(78, 66);
  arc.cubicTo(84, 30, 54, 16, 32, 24);
  p.setPen(QPen(QColor(30, 90, 200), 9, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(arc);
  p.setPen(QPen(QColor(120, 180, 255), 3, Qt::SolidLine, Qt::RoundCap));
  // A thinner, lighter copy moved up and to the left reads as a highlight and makes the stroke
  // look round. The arrowhead comes after both strokes to cover their ends.
  p.drawPath(arc.translated(-1, -2));
  p.setPen(QPen(QColor(20, 60, 150), 1));
  p.setBrush(QColor(30, 90, 200));
  p.drawPolygon(QPolygonF({QPointF(16, 26), QPointF(36, 10), QPointF(38, 40)}));
}

// Every measure is a fraction of the size, so the sign can be drawn at any scale. The pulse is
// expected between -1 and 1 and changes only the colour at the top of the triangle.
void DrawWarningSign(QPainter& p, double size, double pulse) {
  const double s = size;
  QPainterPath tri;
  tri.moveTo(s / 2, s * 0.06);
  tri.lineTo(s * 0.96, s * 0.9);
  tri.lineTo(s * 0.04, s * 0.9);
  tri.closeSubpath();
  QLinearGradient g(0, 0, 0, s);
  // The factor passed to lighter runs from 80 to 120. Qt darkens for factors below 100 and leaves
  // the colour as it is at 100, so a pulse of 0 gives the plain sign.
  g.setColorAt(0, QColor(255, 236, 100).lighter(static_cast<int>(100 + 20 * pulse)));
  g.setColorAt(1, QColor(240, 170, 20));
  p.setPen(QPen(QColor(120, 60, 0), s / 24, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(g);
  p.drawPath(tri);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 20, 0));
  p.drawRoundedRect(QRectF(s * 0.455, s * 0.3, s * 0.09, s * 0.36), s * 0.04, s * 0.04);
  p.drawEllipse(QPointF(s / 2, s * 0.76), s * 0.055, s * 0.055);
}

void DrawQuestionSign(QPainter& p, int frame) {
  const double wobble = 8 * std::sin(frame * 2 * kPi / 8);
  // The origin goes to the middle of the 64 x 64 picture before the rotation, so the disc and its
  // question mark rock about their own centre, by up to 8 degrees each way, and not about the
  // picture's corner.
  p.translate(32, 32);
  p.rotate(wobble);
  QRadialGradient g(QPointF(-8, -10), 40);
  g.setColorAt(0, QColor(130, 190, 255));
  g.setColorAt(1, QColor(20, 60, 170));
  p.setPen(QPen(QColor(10, 30, 90), 1.5));
  p.setBrush(g);
  p.drawEllipse(QPointF(0, 0), 28, 28);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawPath(CentredText("?", SerifFont(40, true), QPointF(0, 1)));
}

void DrawInfo(QPainter& p, int frame) {
  // A notepad being written on.
  p.setPen(QPen(QColor(90, 80, 60), 1));
  p.setBrush(QColor(252, 248, 230));
  p.drawRect(QRectF(14, 8, 60, 58));
  p.setBrush(QColor(200, 60, 50));
  p.drawRect(QRectF(14, 4, 60, 7));
  p.setPen(QPen(QColor(150, 180, 220), 1));
  for (int i = 0; i < 5; ++i) p.drawLine(QPointF(18, 20 + i * 9), QPointF(70, 20 + i * 9));
  // Each line of writing takes two frames. At frame 5, lines is 2 and part is 1: rows 0 and 1 are
  // full, and row 2 is written as far as x = 64.
  const int lines = frame / 2, part = frame % 2;
  p.setPen(QPen(QColor(30, 40, 120), 1.4));
  for (int i = 0; i <= lines && i < 5; ++i) {
    const double end = i < lines ? 66 : 20 + (part + 1) * 22.0;
    for (double x = 20; x < end; x += 6) p.drawLine(QPointF(x, 18 + i * 9), QPointF(x + 4, 16 + i * 9));
  }
  // Uses the same end position as the unfinished row above, so the pen rests where the writing
  // stops; change the two together. The limit of 4 keeps the pen on the last of the five ruled
  // lines if more frames are asked for.
  const double penX = 20 + (part + 1) * 22.0, penY = 16 + std::min(lines, 4) * 9;
  p.save();
  p.translate(penX, penY);
  p.rotate(35);
  p.setPen(QPen(QColor(40, 30, 20), 1));
  p.setBrush(QColor(240, 190, 40));
  p.drawRect(QRectF(-2.5, -30, 5, 28));
  p.setBrush(QColor(60, 40, 30));
  p.drawPolygon(QPolygonF({QPointF(-2.5, -2), QPointF(2.5, -2), QPointF(0, 3)}));
  p.restore();
}

// A flag waving: every column is shifted by a sine wave and shaded by its slope.
void DrawFlag(QPainter& p, int frame, const std::function<void(QPainter&, QRectF)>& design) {
  QImage flat = Canvas(34, 22);
  {
    QPainter fp(&flat);
    fp.setRenderHint(QPainter::Antialiasing);
    design(fp, QRectF(0, 0, 34, 22));
  }
  p.setPen(QPen(QColor(90, 70, 40), 2));
  p.drawLine(QPointF(3, 2), QPointF(3, 27));
  const double phase = frame * 2 * kPi / 8;
  for (int x = 0; x < 34; ++x) {
    // The amplitude grows from 0.44 pixels at the pole to about 2.6 at the free end, so the cloth
    // looks fastened on the left. Subtracting the phase makes the waves run away from the pole,
    // and eight frames complete one wave.
    const double dy = 2.2 * std::sin(x / 6.0 - phase) * (x / 34.0 + 0.2);
    const double slope = std::cos(x / 6.0 - phase);
    p.drawImage(QPointF(4 + x, 2 + dy), flat, QRectF(x, 0, 1, 22));
    // The cosine is the slope of the sine wave. Columns where it is positive get a black veil of
    // up to alpha 50; the others keep their colour.
    p.fillRect(QRectF(4 + x, 2 + dy, 1, 22), QColor(0, 0, 0, static_cast<int>(std::max(0.0, slope) * 50)));
  }
}

void EnglishFlag(QPainter& p, QRectF r) {
  p.fillRect(r, QColor(1, 33, 105));
  p.setPen(QPen(Qt::white, 5));
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.bottomLeft(), r.topRight());
  p.setPen(QPen(QColor(200, 16, 46), 1.8));
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.bottomLeft(), r.topRight());
  p.fillRect(QRectF(r.center().x() - 4, r.top(), 8, r.height()), Qt::white);
  p.fillRect(QRectF(r.left(), r.center().y() - 4, r.width(), 8), Qt::white);
  p.fillRect(QRectF(r.center().x() - 2.5, r.top(), 5, r.height()), QColor(200, 16, 46));
  p.fillRect(QRectF(r.left(), r.center().y() - 2.5, r.width(), 5), QColor(200, 16, 46));
}

void StripedFlag(QPainter& p, QRectF r, const QColor (&c)[3], bool vertical) {
  for (int i = 0; i < 3; ++i) {
    // Each band is half a pixel too long so that no gap shows where a third of the size falls
    // between pixels, as with 22 / 3. The next band covers the excess, and for the last one the
    // edge of the flag image cuts it off.
    const QRectF band = vertical ? QRectF(r.left() + i * r.width() / 3, r.top(), r.width() / 3 + 0.5, r.height())
                                 : QRectF(r.left(), r.top() + i * r.height() / 3, r.width(), r.height() / 3 + 0.5);
    p.fillRect(band, c[i]);
  }
}

void DrawWelcome(QPainter& p, int frame) {
  // Two computers exchanging packets over a line.
  const auto monitor = [&](QPointF at) {
    p.setPen(QPen(QColor(30, 30, 34), 1));
    p.setBrush(QColor(210, 206, 192));
    p.drawRoundedRect(QRectF(at.x(), at.y(), 36, 30), 3, 3);
    p.setBrush(QColor(30, 90, 150));
    p.drawRect(QRectF(at.x() + 4, at.y() + 4, 28, 20));
    p.setBrush(QColor(180, 176, 160));
    p.drawRect(QRectF(at.x() + 12, at.y() + 30, 12, 6));
    p.drawRect(QRectF(at.x() + 4, at.y() + 36, 28, 5));
  };
  monitor(QPointF(4, 50));
  monitor(QPointF(60, 10));
  p.setPen(QPen(QColor(90, 90, 100), 2, Qt::DashLine));
  p.drawLine(QPointF(40, 62), QPointF(62, 40));
  // Stays below 1: at frame 7 it is 0.875, and the next loop starts the packets again at their
  // senders. The two run the same line in opposite directions and meet at (51, 51) in frame 4.
  const double t = frame / 8.0;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 200, 40));
  p.drawEllipse(QPointF(40 + 22 * t, 62 - 22 * t), 3.5, 3.5);
  p.setBrush(QColor(60, 220, 90));
  p.drawEllipse(QPointF(62 - 22 * t, 40 + 22 * t), 3.5, 3.5);
  p.setBrush(QColor(255, 255, 255, 160));
  // The bars on the screens fill in four steps of 5 pixels, twice per loop. The second is two
  // steps ahead: at frame 0 the bars are 5 and 15 pixels long.
  p.drawRect(QRectF(8 + 4, 54, 20 * (frame % 4 + 1) / 4.0, 3));
  p.drawRect(QRectF(64 + 4, 14, 20 * ((frame + 2) % 4 + 1) / 4.0, 3));
}

// A candle of the dedication window; `height` picks the size.
void DrawCandle(QPainter& p, int frame, double w, double h) {
  // The seed depends only on the height, so all frames of one candle start from the same seed and
  // differ only in the positions they sample, while each size gets a seed of its own.
  Noise n(static_cast<std::uint64_t>(h));
  const double flame = h * 0.26;
  const double bodyTop = flame + 4;
  DrawGlow(p, QPointF(w / 2, flame * 0.6), w * 0.6, QColor(255, 210, 120, 110));
  QLinearGradient wax(0, 0, w, 0);
  wax.setColorAt(0, QColor(220, 200, 170));
  wax.setColorAt(0.4, QColor(255, 248, 230));
  wax.setColorAt(1, QColor(200, 180, 150));
  p.setPen(QPen(QColor(160, 140, 110), 0.8));
  p.setBrush(wax);
  p.drawRoundedRect(QRectF(w * 0.2, bodyTop, w * 0.6, h - bodyTop - 1), 2, 2);
  p.setPen(QPen(QColor(40, 30, 20), 1.2));
  p.drawLine(QPointF(w / 2, bodyTop), QPointF(w / 2, bodyTop - 3));
  // Sway and stretch read the noise at different second coordinates so that the leaning and the
  // lengthening of the flame do not move in step.
  const double sway = 1.8 * n.At(frame * 0.8, 1.3);
  const double stretch = 1 + 0.12 * n.At(frame * 0.9, 7.7);
  QPainterPath f;
  // The foot of the flame overlaps the wick by a pixel and stays fixed; only the upper part of the
  // outline sways and stretches. With a stretch of 1 the tip is at y = 2 for every candle size.
  const double base = bodyTop - 2;
  f.moveTo(w / 2 - w * 0.13, base);
  f.cubicTo(w / 2 - w * 0.16, base - flame * 0.5 * stretch, w / 2 + sway, base - flame * 0.8 * stretch, w / 2 + sway,
            base - flame * stretch);
  f.cubicTo(w / 2 + sway + 1, base - flame * 0.7 * stretch, w / 2 + w * 0.16, base - flame * 0.5 * stretch,
            w / 2 + w * 0.13, base);
  f.closeSubpath();
  QRadialGradient fg(QPointF(w / 2, base - flame * 0.3), flame * 0.8);
  fg.setColorAt(0, QColor(255, 255, 230));
  fg.setColorAt(0.5, QColor(255, 200, 60));
  fg.setColorAt(1, QColor(255, 120, 20, 200));
  p.setPen(Qt::NoPen);
  p.setBrush(fg);
  p.drawPath(f);
}

QImage Logo(int size) {
  QImage img = Canvas(size, size);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const double s = size;
  QRadialGradient badge(QPointF(s * 0.4, s * 0.35), s * 0.7);
  badge.setColorAt(0, QColor(60, 160, 90));
  badge.setColorAt(1, QColor(10, 70, 40));
  p.setPen(QPen(QColor(210, 170, 60), s / 20));
  p.setBrush(badge);
  p.drawEllipse(QPointF(s / 2, s / 2), s * 0.46, s * 0.46);
  // A little checkered field behind the piece.
  p.save();
  QPainterPath clip;
  // The clip radius of 0.42 ends just inside the rim, whose inner edge is at 0.435, so the faint
  // squares never run over the gold ring.
  clip.addEllipse(QPointF(s / 2, s / 2), s * 0.42, s * 0.42);
  p.setClipPath(clip);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if ((r + c) % 2) p.fillRect(QRectF(c * s / 8, r * s / 8, s / 8, s / 8), QColor(255, 255, 255, 28));
  p.restore();
  DrawPiece(p, QRectF(s * 0.16, s * 0.3, s * 0.68, s * 0.5), kRedPiece, true, true);
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

// The piece is painted on its own canvas first because the shadow is made from its shape. The
// shadow is then laid down before the piece, and the margin around the piece leaves room for it.
QImage Sprite(const PieceColours& c, bool king) {
  QImage shape = Canvas(40, 40);
  {
    QPainter p(&shape);
    DrawPiece(p, QRectF(3, 6, 34, 28), c, king, true);
  }
  QImage img = Canvas(40, 40);
  QPainter p(&img);
  DrawSoftShadow(p, shape, QPointF(1, 2), 3, 0.5);
  p.drawImage(0, 0, shape);
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

// A closed white glove holding on: the cursor while a piece is dragged.
// The hot spot, at the centre of the grip, is stored in the text chunks
// "HotX" and "HotY".
QImage GrabCursor() {
  QImage img = Canvas(32, 32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath glove;
  glove.addRoundedRect(QRectF(6, 11, 20, 16), 6, 6);
  for (int i = 0; i < 4; ++i) glove.addRoundedRect(QRectF(7 + i * 5, 7, 5.5, 9), 2.7, 2.7);
  glove.addRoundedRect(QRectF(3, 14, 7, 6), 3, 3);
  // The palm, fingers and thumb overlap. With the winding rule the overlaps count as filled, and
  // simplified() merges everything into one outline, so the black pen does not draw edges inside
  // the glove. The grey lines below put the gaps between the fingers back.
  glove.setFillRule(Qt::WindingFill);
  p.setPen(QPen(Qt::black, 1.4));
  p.setBrush(Qt::white);
  p.drawPath(glove.simplified());
  p.setPen(QPen(QColor(120, 120, 130), 0.9));
  for (int i = 1; i < 4; ++i) p.drawLine(QPointF(7 + i * 5, 9), QPointF(7 + i * 5, 15));
  p.setBrush(QColor(60, 60, 70));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(9, 26, 14, 4), 1.5, 1.5);
  p.end();
  QImage out = img.convertToFormat(QImage::Format_ARGB32);
  // The texts are set on the converted image because that is the one returned. They are pixel
  // positions in the 32 x 32 picture and have to follow if the glove is moved.
  out.setText("HotX", "16");
  out.setText("HotY", "16");
  return out;
}

// The frame around the move list: a carved wooden border around a sheet of
// parchment whose inner area is the rectangle the list is fitted into
// (35, 11, 142, 74 of 211 x 96; the frame is stretched with the list).
QImage MoveListFrame() {
  QImage img = Canvas(211, 96);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient wood(0, 0, 0, 96);
  wood.setColorAt(0, QColor(140, 92, 48));
  wood.setColorAt(0.5, QColor(100, 62, 30));
  wood.setColorAt(1, QColor(70, 42, 18));
  p.setPen(QPen(QColor(40, 22, 8), 1.5));
  p.setBrush(wood);
  p.drawRoundedRect(QRectF(1, 1, 209, 94), 10, 10);
  p.setPen(QPen(QColor(200, 160, 90), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(5, 5, 201, 86), 8, 8);
  // Corner rosettes.
  for (const QPointF& c : {QPointF(17, 48), QPointF(194, 48)}) {
    QRadialGradient g(c, 10);
    g.setColorAt(0, QColor(240, 200, 110));
    g.setColorAt(1, QColor(150, 100, 40));
    p.setBrush(g);
    p.setPen(QPen(QColor(90, 56, 20), 1));
    p.drawEllipse(c, 8, 8);
    p.setBrush(QColor(110, 70, 30));
    p.drawEllipse(c, 3, 3);
  }
  QLinearGradient paper(0, 11, 0, 85);
  paper.setColorAt(0, QColor(252, 244, 220));
  paper.setColorAt(1, QColor(236, 222, 186));
  p.setPen(QPen(QColor(60, 34, 12), 1));
  p.setBrush(paper);
  // The sheet lies 1.5 pixels outside the list's rectangle on every side, so its one-pixel outline
  // stays clear of the list: 33.5 against 35 on the left, 178.5 against 177 on the right.
  p.drawRect(QRectF(33.5, 9.5, 145, 77));
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

// The about window's picture: a board in perspective with a few pieces.
QImage AboutPicture() {
  // A new QImage of this kind has undefined pixels. The sky fill that follows covers the whole
  // picture and so must stay the first thing painted.
  QImage img(170, 210, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 210);
  sky.setColorAt(0, QColor(30, 50, 90));
  sky.setColorAt(1, QColor(230, 180, 120));
  p.fillRect(img.rect(), sky);
  DrawGlow(p, QPointF(120, 60), 60, QColor(255, 240, 200, 160));
  // Turns board coordinates, 0 to 8 each way with v = 0 at the far edge, into picture points. The
  // squared term makes near rows taller: the farthest is 11.3 pixels high, the nearest 15.5. The
  // near edge is 208 wide in a picture of 170, so its corners are cut off at the sides.
  const auto map = [](double u, double v) {
    const double y = 96 + v * 11 + v * v * 0.3;
    const double half = 56 + v * 6;
    return QPointF(85 - half + u / 8 * 2 * half, y);
  };
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const QPolygonF cell({map(c, r), map(c + 1, r), map(c + 1, r + 1), map(c, r + 1)});
      p.setPen(Qt::NoPen);
      p.setBrush((r + c) % 2 ? QColor(40, 110, 60) : QColor(236, 230, 210));
      p.drawPolygon(cell);
    }
  p.setPen(QPen(QColor(60, 36, 16), 3));
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(QPolygonF({map(0, 0), map(8, 0), map(8, 8), map(0, 8)}));
  // Adding 0.5 to both coordinates gives the centre of the square, and w, half the piece's width,
  // grows towards the viewer from 10 in row 0 to 15.4 in row 6. The calls below go from the far
  // rows to the near ones, so a nearer piece would cover a farther one.
  const auto piece = [&](int c, int r, const PieceColours& col, bool king) {
    const QPointF a = map(c + 0.5, r + 0.5);
    const double w = 10 + r * 0.9;
    DrawPiece(p, QRectF(a.x() - w, a.y() - w * 0.75, 2 * w, w * 1.2), col, king, true);
  };
  piece(1, 0, kIvoryPiece, false);
  piece(4, 1, kIvoryPiece, false);
  piece(2, 3, kRedPiece, false);
  piece(5, 4, kIvoryPiece, true);
  piece(3, 5, kRedPiece, false);
  piece(6, 6, kRedPiece, true);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 240, 200));
  p.drawPath(CentredText("Quarnel", SerifFont(24, true), QPointF(85, 34)));
  p.end();
  return img.convertToFormat(QImage::Format_RGB32);
}

// The dedication window's background: an evening sky over a garden; the
// candles stand on a curved ledge and the text goes on the parchment below.
QImage DedicationBackground() {
  QImage img(360, 500, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 500);
  sky.setColorAt(0, QColor(24, 30, 70));
  sky.setColorAt(0.45, QColor(120, 70, 110));
  sky.setColorAt(0.7, QColor(240, 160, 100));
  sky.setColorAt(1, QColor(80, 40, 30));
  p.fillRect(img.rect(), sky);
  // A constant seed keeps the star pattern independent of the time and of the other pictures
  // drawn.
  Random rng(12);
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 60; ++i) {
    p.setBrush(QColor(255, 255, 240, rng.Int(80, 220)));
    p.drawEllipse(QPointF(rng.Range(0, 360), rng.Range(0, 180)), 0.9, 0.9);
  }
  DrawGlow(p, QPointF(270, 70), 40, QColor(255, 255, 230, 120));
  p.setBrush(QColor(250, 248, 230));
  p.drawEllipse(QPointF(270, 70), 16, 16);
  // Trees on the horizon.
  p.setBrush(QColor(30, 24, 34));
  QPainterPath hills;
  hills.moveTo(0, 260);
  hills.cubicTo(80, 220, 140, 250, 190, 236);
  hills.cubicTo(250, 220, 300, 250, 360, 232);
  hills.lineTo(360, 500);
  hills.lineTo(0, 500);
  p.drawPath(hills);
  // The ledge the candles stand on.
  QPainterPath ledge;
  ledge.moveTo(20, 290);
  // A quadratic curve goes only half way to its control point: the ledge's upper edge is at y =
  // 290 at the ends and 314 in the middle. The candles are not painted here but are animations of
  // their own, so moving the ledge affects where they must stand.
  ledge.quadTo(180, 338, 340, 290);
  ledge.lineTo(340, 300);
  ledge.quadTo(180, 348, 20, 300);
  ledge.closeSubpath();
  QLinearGradient stone(0, 290, 0, 348);
  stone.setColorAt(0, QColor(180, 160, 140));
  stone.setColorAt(1, QColor(90, 76, 64));
  p.setBrush(stone);
  p.drawPath(ledge);
  // Painted after the ledge so that the candlelight also falls on the stone.
  DrawGlow(p, QPointF(180, 270), 150, QColor(255, 200, 120, 60));
  // Parchment for the words.
  QLinearGradient paper(0, 402, 0, 495);
  paper.setColorAt(0, QColor(250, 240, 214));
  paper.setColorAt(1, QColor(228, 210, 170));
  p.setPen(QPen(QColor(120, 80, 40), 1.5));
  p.setBrush(paper);
  p.drawRoundedRect(QRectF(3, 404, 354, 90), 8, 8);
  p.end();
  return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void MakeDialogArt(AssetSink& sink) {
  // Asking the sink first saves the whole cost of drawing when a pack does not contain the
  // animation. The numbers are width, height, frame count and delay; the drawing functions use
  // fixed coordinates that fit these sizes.
  const auto anim = [&](const char* name, int w, int h, int frames, int delay,
                        const std::function<void(QPainter&, int)>& draw) {
    if (sink.Wants(name)) sink.Anim(name, Animate(w, h, frames, delay, draw));
  };
  // Both result animations need their 16 frames: the closing stars appear only from frame 14 on,
  // and the last burst finishes opening at frame 15.
  anim("GWin", 100, 90, 16, 90, DrawWin);
  anim("GWon", 100, 90, 16, 100, DrawLose);
  anim("GSafeMBg", 120, 120, 12, 90, [](QPainter& p, int f) { DrawSafe(p, f, true); });
  anim("GSafeEBg", 120, 120, 12, 90, [](QPainter& p, int f) { DrawSafe(p, f, false); });
  anim("GExit2", 100, 80, 8, 90, DrawExitQuestion);
  anim("GBack", 100, 80, 8, 90, DrawBack);
  anim("GZnak1", 45, 45, 8, 110, [](QPainter& p, int f) { DrawWarningSign(p, 45, std::sin(f * 2 * kPi / 8)); });
  anim("GZnak2", 64, 64, 8, 100, DrawQuestionSign);
  anim("GInfo", 100, 70, 8, 160, DrawInfo);
  anim("GOptionsSm", 48, 48, 8, 80, [](QPainter& p, int f) {
    DrawGear(p, QPointF(20, 20), 16, 8, f * (kPi / 4) / 8, QColor(190, 170, 90));
    // The second gear turns the other way and faster by 16 / 11, the inverse ratio of the two
    // sizes, as meshing wheels do. At frame 4 the first has turned 22.5 degrees and the second
    // about 32.7, apart from its fixed offset of 0.2 radians.
    DrawGear(p, QPointF(36, 34), 11, 8, -f * (kPi / 4) / 8 * 16.0 / 11.0 + 0.2, QColor(160, 170, 185));
  });
  anim("GFEng", 40, 28, 8, 100, [](QPainter& p, int f) { DrawFlag(p, f, EnglishFlag); });
  anim("GFRus", 40, 28, 8, 100, [](QPainter& p, int f) {
    // The colours are static so that the inner lambda can use them without a capture. StripedFlag
    // takes a reference to an array of exactly three, so a list of another length does not
    // compile.
    static const QColor c[3] = {QColor(255, 255, 255), QColor(0, 57, 166), QColor(213, 43, 30)};
    DrawFlag(p, f, [](QPainter& fp, QRectF r) { StripedFlag(fp, r, c, false); });
  });
  anim("GFDeu", 40, 28, 8, 100, [](QPainter& p, int f) {
    static const QColor c[3] = {QColor(0, 0, 0), QColor(221, 0, 0), QColor(255, 206, 0)};
    DrawFlag(p, f, [](QPainter& fp, QRectF r) { StripedFlag(fp, r, c, false); });
  });
  anim("GFFra", 40, 28, 8, 100, [](QPainter& p, int f) {
    static const QColor c[3] = {QColor(0, 35, 149), QColor(255, 255, 255), QColor(237, 41, 57)};
    DrawFlag(p, f, [](QPainter& fp, QRectF r) { StripedFlag(fp, r, c, true); });
  });
  anim("GWelcome", 100, 100, 8, 120, DrawWelcome);
  // The three candles keep the proportion 1 : 2 at 0.7, 1 and 1.3 times the middle size. Their
  // different delays keep the flames from flickering in step.
  anim("GifMama070", 28, 56, 8, 110, [](QPainter& p, int f) { DrawCandle(p, f, 28, 56); });
  anim("GifMama100", 40, 80, 8, 100, [](QPainter& p, int f) { DrawCandle(p, f, 40, 80); });
  anim("GifMama130", 52, 104, 8, 90, [](QPainter& p, int f) { DrawCandle(p, f, 52, 104); });

  if (sink.Wants("Logo")) sink.Picture("Logo", Logo(64));
  // The same drawing as AppIcon48 below, just as Logo matches AppIcon64, so a change to the badge
  // reaches all of them.
  if (sink.Wants("AppIcon")) sink.Picture("AppIcon", Logo(48));
  // The desktop's icon set: the same badge drawn afresh at every size.
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString name = QString("AppIcon%1").arg(size);
    if (sink.Wants(name)) sink.Picture(name, Logo(size));
  }
  if (sink.Wants("Warning48")) {
    QImage img = Canvas(48, 48);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the 45-pixel sign across the 48-pixel picture, with 1.5 pixels on either side. The
    // pulse of 0 gives the same colours as frame 0 of GZnak1.
    p.translate(1.5, 2);
    DrawWarningSign(p, 45, 0);
    p.end();
    sink.Picture("Warning48", img.convertToFormat(QImage::Format_ARGB32));
  }
  // The index in the name fixes the content: 0 and 1 are the plain red and ivory pieces, 2 and 3
  // the kings in the same order. Reordering the array would change what each name shows.
  const PieceColours* spriteColours[4] = {&kRedPiece, &kIvoryPiece, &kRedPiece, &kIvoryPiece};
  for (int i = 0; i < 4; ++i) {
    const QString name = QString("Sprite%1").arg(i);
    if (sink.Wants(name)) sink.Picture(name, Sprite(*spriteColours[i], i >= 2));
  }
  if (sink.Wants("CURSOR1")) sink.Picture("CURSOR1", GrabCursor());
  if (sink.Wants("ImageFr")) sink.Picture("ImageFr", MoveListFrame());
  if (sink.Wants("AboutPicture")) sink.Picture("AboutPicture", AboutPicture());
  if (sink.Wants("PapaBack")) sink.Picture("PapaBack", DedicationBackground());
}

}  // namespace quarnel::assetgen
