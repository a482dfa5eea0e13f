// SPDX-License-Identifier: GPL-3.0-or-later
// The menu scene: a cosy room in two colourings ("FonB" blue-green, "FonG"
// red-yellow) and the animated objects that stand in it at the positions
// the main window gives them, plus the link icons on the shelf at the right.
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "art.h"
#include "families.h"
#include "materials.h"
#include "noise.h"
#include "piece_art.h"
#include "scene_art.h"
#include "sink.h"

namespace quarnel::assetgen {

namespace {

// Paints the room in two colour schemes, the animated objects that stand in it and the small
// icons, and hands them to the sink. MakeMenuScene drives it all: for a name the sink wants, it
// calls Room, or Animate with a function that draws one numbered frame, or Icon with a function
// that draws a still. Room paints from back to front, so the order of its steps decides what
// covers what. The frame functions keep nothing between calls; movement comes from the frame
// number and fixed seeds. This row is shared by the floor, the wall and the fireplace, which must
// meet there.
constexpr int kFloorY = 385;  // where the wall meets the floor

// The pattern colour is mostly transparent in both schemes, so the wall's gradient shows through
// the motifs.
struct RoomColours {
  QColor wallTop, wallBottom, pattern, rug, rugBorder, curtain;
};

// Scheme 0 is the blue-green room; any other value gives the red one.
RoomColours Colours(int scheme) {
  if (scheme == 0)
    return {QColor(22, 62, 82),  QColor(40, 104, 104), QColor(150, 220, 210, 38),
            QColor(24, 52, 112), QColor(210, 170, 70), QColor(30, 90, 70)};
  return {QColor(92, 24, 22),  QColor(160, 70, 36),  QColor(255, 210, 120, 40),
          QColor(140, 28, 24), QColor(240, 200, 80), QColor(150, 40, 30)};
}

// Writes pixels straight into the scan lines, so the image must have 32 bits a pixel. Only rows
// from kFloorY down are touched. There y - vy is at least 265, so the divisions below can't meet
// zero.
void DrawFloor(QImage& img, const Surface& wood) {
  // Planks run towards a vanishing point above the fireplace.
  const double vx = 450, vy = 120;
  for (int y = kFloorY; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    // Distance into the room falls as y grows: about 3.8 in the row at the wall and 2.1 in the
    // bottom row of a 600-row image.
    const double depth = 1000.0 / (y - vy);
    for (int x = 0; x < img.width(); ++x) {
      // A plank is (y - vy) / 6 pixels wide, which is 44 at the wall and 80 in the bottom row. Its
      // edges all point to (vx, vy).
      const double across = (x - vx) / (y - vy) * 6.0;  // plank units across
      const double plank = std::floor(across);
      // Shifts each plank lengthwise so that joints of neighbours don't line up: planks 1, 2 and 3
      // move by 1.37, 2.74 and 1.11. Left of vx the plank number is negative, and so is the shift.
      const double along = depth * 0.8 + std::fmod(plank * 1.37, 3.0);
      // The 3.1 per plank makes neighbouring planks sample different parts of the wood, so the
      // pattern breaks at each seam.
      Rgb c = wood.At(along * 0.5, across - plank + plank * 3.1, kPi / 2);
      // The distance to the nearer plank edge is turned back into pixels, so the seam stays
      // equally thin at every depth.
      const double seam = std::min(across - plank, plank + 1 - across) * (y - vy) / 6.0;
      if (seam < 0.7) c = c * 0.55;
      // Subtracting the floor keeps the remainder within 0 to 4 even when along is negative, where
      // fmod would give a negative result: -1 becomes 3.
      const double joint = along - std::floor(along / 4.0) * 4.0;
      if (joint * 1000.0 / ((y - vy) * (y - vy)) * 40 < 0.6) c = c * 0.6;
      // Brightness rises from 0.55 at the wall to almost 1 at the bottom edge.
      const double light = 0.55 + 0.45 * (y - kFloorY) / (img.height() - kFloorY);
      row[x] = (c * light).ToRgb();
    }
  }
}

// Fills the wall down to kFloorY, then lays the motifs and finally the wood over it. The lowest
// motifs are centred on row 300, so their lower halves disappear only because the panelling is
// painted after them.
void DrawWallpaper(QPainter& p, const RoomColours& rc) {
  QLinearGradient wall(0, 0, 0, kFloorY);
  wall.setColorAt(0, rc.wallTop);
  wall.setColorAt(1, rc.wallBottom);
  p.fillRect(QRect(0, 0, 900, kFloorY), wall);
  p.setPen(Qt::NoPen);
  p.setBrush(rc.pattern);
  for (int row = 0; row * 40 < 300; ++row)
    for (int col = 0; col * 44 < 900 + 44; ++col) {
      // Odd rows move by half a column, 22 pixels. The loop runs one column past the right edge,
      // and what lies outside the picture is cut off.
      const double cx = col * 44 + (row % 2) * 22, cy = 20 + row * 40;
      QPainterPath motif;
      motif.moveTo(cx, cy - 12);
      motif.cubicTo(cx + 9, cy - 6, cx + 9, cy + 6, cx, cy + 12);
      motif.cubicTo(cx - 9, cy + 6, cx - 9, cy - 6, cx, cy - 12);
      p.drawPath(motif);
      p.drawEllipse(QPointF(cx + 22, cy), 2, 2);
    }
  // Wooden wainscot and skirting.
  QLinearGradient panel(0, 300, 0, kFloorY);
  panel.setColorAt(0, QColor(92, 58, 32));
  panel.setColorAt(1, QColor(60, 36, 18));
  p.fillRect(QRect(0, 300, 900, kFloorY - 300), panel);
  p.fillRect(QRect(0, 296, 900, 6), QColor(120, 80, 44));
  p.fillRect(QRect(0, 296, 900, 1), QColor(170, 120, 70));
  p.setPen(QPen(QColor(40, 24, 10), 1));
  p.setBrush(Qt::NoBrush);
  // Ten panels fit: the last starts at 820 and ends at 896, inside the width of 900.
  for (int x = 10; x < 900; x += 90) p.drawRoundedRect(QRect(x, 312, 76, 56), 3, 3);
  p.fillRect(QRect(0, kFloorY - 10, 900, 10), QColor(44, 26, 12));
}

// All parts are centred on x = 450, the same column as the floor's vanishing point. Moving the
// fireplace means moving vx in DrawFloor and the glows in Room as well.
void DrawFireplace(QPainter& p) {
  // Stone surround, mantel shelf, dark opening with a hearth slab.
  const QRectF surround(368, 232, 164, kFloorY - 232);
  QLinearGradient stone(surround.topLeft(), surround.bottomRight());
  stone.setColorAt(0, QColor(170, 160, 146));
  stone.setColorAt(1, QColor(112, 104, 94));
  p.setPen(QPen(QColor(70, 64, 58), 1));
  p.setBrush(stone);
  p.drawRect(surround);
  p.setPen(QPen(QColor(90, 84, 76), 1));
  // The joints are drawn only on the two strips beside the opening. The one at row 250 is covered
  // by the mantel, which is painted later.
  for (double y = 250; y < kFloorY; y += 14) {
    p.drawLine(QPointF(369, y), QPointF(404, y));
    p.drawLine(QPointF(496, y), QPointF(531, y));
  }
  QLinearGradient mantel(0, 240, 0, 258);
  mantel.setColorAt(0, QColor(140, 90, 50));
  mantel.setColorAt(1, QColor(80, 48, 24));
  p.setBrush(mantel);
  p.setPen(QPen(QColor(50, 30, 14), 1));
  p.drawRect(QRectF(356, 240, 188, 16));
  QPainterPath opening;
  opening.moveTo(404, kFloorY);
  opening.lineTo(404, 290);
  // The control point lies at row 258, but the curve passes only halfway towards it, so the arch
  // peaks at row 274.
  opening.quadTo(450, 258, 496, 290);
  opening.lineTo(496, kFloorY);
  opening.closeSubpath();
  QLinearGradient inside(0, 262, 0, kFloorY);
  inside.setColorAt(0, QColor(18, 10, 8));
  inside.setColorAt(1, QColor(70, 30, 14));
  p.setBrush(inside);
  p.drawPath(opening);
  // The slab covers the line where wall and floor meet, from 6 rows above it to 8 below, and hides
  // the foot of the opening.
  p.fillRect(QRectF(350, kFloorY - 6, 200, 14), QColor(96, 88, 80));
  p.fillRect(QRectF(350, kFloorY - 6, 200, 2), QColor(150, 140, 128));
}

// The perspective is in the fixed corner points: the far edge is 400 wide and the near edge 620,
// both centred on x = 450.
void DrawRug(QPainter& p, const RoomColours& rc) {
  const QPolygonF rug({QPointF(250, 420), QPointF(650, 420), QPointF(760, 590), QPointF(140, 590)});
  p.setPen(QPen(rc.rugBorder, 3));
  p.setBrush(rc.rug);
  p.drawPolygon(rug);
  const QPolygonF inner({QPointF(272, 432), QPointF(628, 432), QPointF(722, 576), QPointF(178, 576)});
  p.setPen(QPen(rc.rugBorder, 2, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(inner);
  p.setPen(QPen(rc.rugBorder, 2));
  p.setBrush(rc.rug.lighter(130));
  const QPolygonF medallion({QPointF(450, 470), QPointF(540, 505), QPointF(450, 545), QPointF(360, 505)});
  p.drawPolygon(medallion);
}

void DrawSideTable(QPainter& p) {
  p.setPen(QPen(QColor(40, 24, 10), 1));
  QLinearGradient leg(0, 0, 8, 0);
  leg.setColorAt(0, QColor(90, 56, 28));
  leg.setColorAt(1, QColor(50, 30, 14));
  p.setBrush(leg);
  // The middle leg is 8 pixels longer, so it seems to stand nearer. The legs start at row 372 and
  // the top, painted afterwards, reaches down to 381 and hides their upper ends.
  for (double x : {136.0, 168.0, 204.0}) p.drawRect(QRectF(x, 372, 7, x == 168.0 ? 92 : 84));
  QRadialGradient top(QPointF(160, 362), 70);
  top.setColorAt(0, QColor(150, 100, 56));
  top.setColorAt(1, QColor(84, 50, 24));
  p.setBrush(top);
  p.drawEllipse(QPointF(175, 370), 58, 11);
}

void DrawShelf(QPainter& p) {
  QLinearGradient wood(824, 0, 898, 0);
  wood.setColorAt(0, QColor(70, 42, 20));
  wood.setColorAt(0.5, QColor(110, 70, 38));
  wood.setColorAt(1, QColor(60, 36, 16));
  p.setPen(QPen(QColor(34, 20, 8), 1));
  p.setBrush(wood);
  p.drawRect(QRectF(826, 0, 70, 332));
  p.drawRect(QRectF(722, 262, 104, 70));
  QLinearGradient back(0, 262, 0, 330);
  back.setColorAt(0, QColor(40, 24, 12));
  back.setColorAt(1, QColor(70, 44, 22));
  p.setBrush(back);
  p.drawRect(QRectF(728, 266, 98, 54));
  // Compartments 52 high follow each other every 53 rows. The sixth ends at row 319, just above
  // the board drawn at 320.
  for (int i = 0; i < 6; ++i) p.drawRect(QRectF(832, 2 + i * 53, 58, 52));
  p.setBrush(QColor(120, 78, 40));
  p.drawRect(QRectF(716, 320, 182, 10));
}

// Builds one complete backdrop. The floor goes in first, while no painter is active on the image,
// because it writes to the pixel memory directly.
QImage Room(int scheme) {
  const RoomColours rc = Colours(scheme);
  // DrawFloor treats each pixel as a QRgb, so another format must also have 32 bits a pixel.
  QImage img(900, 600, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::black);
  // The wood finish mixes only the first two colours, so the black third one has no effect. A
  // scale of 0.5 makes the grain twice as large.
  const Surface wood(Material{Finish::Wood, Hex("#9a6a3c"), Hex("#5e3a1a"), Hex("#000000"), 0.5, 0, 777});
  DrawFloor(img, wood);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  DrawWallpaper(p, rc);
  // Curtain beside the window.
  QLinearGradient drape(144, 0, 176, 0);
  drape.setColorAt(0, rc.curtain.darker(150));
  drape.setColorAt(0.5, rc.curtain.lighter(130));
  drape.setColorAt(1, rc.curtain.darker(170));
  p.setPen(Qt::NoPen);
  p.setBrush(drape);
  QPainterPath curtain;
  curtain.moveTo(144, 0);
  curtain.lineTo(178, 0);
  curtain.cubicTo(170, 120, 186, 220, 176, 290);
  curtain.lineTo(144, 290);
  curtain.closeSubpath();
  p.drawPath(curtain);
  p.fillRect(QRectF(0, 0, 190, 6), QColor(80, 50, 24));
  DrawRug(p, rc);
  // This glow is painted before the fireplace, so it lights the wall and rug around the stones.
  // The second one comes after it and falls on the stones and hearth too.
  DrawGlow(p, QPointF(450, 330), 190, QColor(255, 150, 50, 70));
  DrawFireplace(p);
  DrawGlow(p, QPointF(450, 410), 120, QColor(255, 160, 60, 60));
  DrawSideTable(p);
  DrawShelf(p);
  // A soft vignette draws the eye to the middle of the room.
  QRadialGradient vignette(QPointF(450, 320), 560);
  vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
  vignette.setColorAt(1, QColor(0, 0, 0, 130));
  p.setBrush(vignette);
  p.drawRect(img.rect());
  p.end();
  return img;
}

// --- animated objects -------------------------------------------------------

void DrawWindow(QPainter& p, int frame) {
  // The view is painted first and the wooden frame last, so the frame covers the ragged edges of
  // what lies behind it.
  const QRectF glass(12, 12, 116, 226);
  QLinearGradient sky(0, 12, 0, 238);
  sky.setColorAt(0, QColor(40, 52, 78));
  sky.setColorAt(1, QColor(90, 104, 124));
  p.fillRect(glass, sky);
  // Distant hills and a lit window far away.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 40, 50));
  QPainterPath hills;
  hills.moveTo(12, 238);
  hills.lineTo(12, 190);
  hills.quadTo(50, 160, 80, 185);
  hills.quadTo(110, 170, 128, 180);
  hills.lineTo(128, 238);
  p.drawPath(hills);
  p.setBrush(QColor(255, 210, 120));
  p.drawRect(QRectF(92, 200, 4, 4));
  // Rain: a fixed field of streaks moving down one eighth of its period a frame.
  Random rng(99);
  p.setPen(QPen(QColor(200, 215, 235, 150), 1.1, Qt::SolidLine, Qt::RoundCap));
  p.save();
  // Streaks slant and wrap at the bottom, so without the clip they would run out of the pane.
  p.setClipRect(glass);
  for (int i = 0; i < 70; ++i) {
    // The generator starts from the same seed in every frame, so a streak gets the same numbers
    // each time as long as the calls keep their order and count. An extra Range call here would
    // move all later streaks and drops. The range goes 20 past the right edge because streaks lean
    // left.
    const double x = rng.Range(glass.left(), glass.right() + 20);
    const double y0 = rng.Range(0, 240);
    // Eight steps of 30 make exactly 240, so the rain joins up when the animation repeats. A
    // streak starting at 200 is at 50 in frame 3. Changing the frame count means changing the
    // step.
    const double y = std::fmod(y0 + frame * 30.0, 240.0);
    p.drawLine(QPointF(x, y), QPointF(x - 3, y + 12));
  }
  // Drops running down the glass.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(220, 230, 245, 120));
  for (int i = 0; i < 10; ++i) {
    const double x = rng.Range(glass.left() + 4, glass.right() - 4);
    // Drops fall by 6, 9 or 12 pixels a frame, depending on i. They wrap within the 226 rows of
    // the glass, and 12 is the row of its upper edge.
    const double y = std::fmod(rng.Range(0, 226) + frame * (6 + i % 3 * 3), 226.0) + 12;
    p.drawEllipse(QPointF(x, y), 1.6, 2.2);
  }
  p.restore();
  // Frame and glazing bars.
  QLinearGradient wood(0, 0, 140, 0);
  wood.setColorAt(0, QColor(120, 80, 44));
  wood.setColorAt(1, QColor(80, 50, 24));
  // Two rectangles in one path: the default odd-even fill leaves the inner one empty, so the view
  // stays visible through the frame.
  QPainterPath frameShape;
  frameShape.addRect(QRectF(0, 0, 140, 250));
  frameShape.addRect(glass);
  p.setBrush(wood);
  p.setPen(QPen(QColor(40, 24, 10), 1));
  p.drawPath(frameShape);
  p.drawRect(QRectF(66, 12, 8, 226));
  p.drawRect(QRectF(12, 118, 116, 8));
  p.setBrush(QColor(150, 104, 60));
  p.drawRect(QRectF(-2, 238, 144, 12));
}

void DrawRose(QPainter& p, int frame) {
  // One full swing takes 12 frames, matching the count given in MakeMenuScene: 3 degrees at frame
  // 3, none at 6 and -3 at 9.
  const double sway = 3.0 * std::sin(frame * 2 * kPi / 12);
  // Vase.
  QPainterPath vase;
  vase.moveTo(34, 108);
  vase.cubicTo(22, 96, 26, 74, 42, 66);
  vase.lineTo(40, 58);
  vase.lineTo(60, 58);
  vase.lineTo(58, 66);
  vase.cubicTo(74, 74, 78, 96, 66, 108);
  vase.closeSubpath();
  QLinearGradient glass(24, 0, 76, 0);
  glass.setColorAt(0, QColor(40, 90, 140, 220));
  glass.setColorAt(0.35, QColor(150, 200, 240, 230));
  glass.setColorAt(1, QColor(30, 60, 110, 230));
  p.setPen(QPen(QColor(20, 40, 70), 1));
  p.setBrush(glass);
  p.drawPath(vase);
  p.save();
  // Moves the origin to the mouth of the vase, so the flower turns about the foot of its stem.
  // Upwards is negative y from here on.
  p.translate(50, 62);
  p.rotate(sway);
  // Stem and leaves.
  p.setPen(QPen(QColor(40, 110, 40), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(0, 0), QPointF(0, -36));
  p.setPen(QPen(QColor(20, 70, 20), 1));
  p.setBrush(QColor(60, 150, 60));
  // The height shift follows the side, so the left leaf leaves the stem at -18 and the right one
  // lower, at -10.
  for (int side : {-1, 1}) {
    QPainterPath leaf;
    leaf.moveTo(0, -14 + side * 4);
    leaf.quadTo(side * 16, -26 + side * 4, side * 22, -16 + side * 4);
    leaf.quadTo(side * 12, -10 + side * 4, 0, -14 + side * 4);
    p.drawPath(leaf);
  }
  // Bloom: layered petals.
  p.translate(0, -46);
  for (int layer = 0; layer < 3; ++layer) {
    // The layers have radii 15, 10.5 and 6 and are painted largest first, so the outer petals
    // remain visible round the inner ones.
    const double r = 15 - layer * 4.5;
    QRadialGradient petal(QPointF(-3, -3), r * 1.6);
    petal.setColorAt(0, QColor(255, 90 + layer * 30, 100 + layer * 20));
    petal.setColorAt(1, QColor(150 - layer * 20, 0, 20));
    p.setBrush(petal);
    p.setPen(QPen(QColor(90, 0, 10), 0.8));
    for (int k = 0; k < 5; ++k) {
      p.save();
      // Five petals stand 72 degrees apart. Each layer is turned by 30 more, so petals don't sit
      // exactly over those beneath, and the bloom turns 1.5 degrees a frame.
      p.rotate(k * 72 + layer * 30 + frame * 1.5);
      p.drawEllipse(QPointF(0, -r * 0.45), r * 0.62, r * 0.7);
      p.restore();
    }
  }
  p.restore();
  // The restore above ended the sway, so the sparkle moves in plain canvas coordinates. Frame 0
  // has none; by frame 11 it has reached (80, 14), after dipping to about row 34 halfway.
  if (frame > 0) {
    const double t = frame / 11.0;
    const QPointF s(20 + 60 * t, 14 + 20 * std::sin(t * kPi));
    p.setPen(QPen(QColor(255, 250, 200), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(s + QPointF(-4, 0), s + QPointF(4, 0));
    p.drawLine(s + QPointF(0, -4), s + QPointF(0, 4));
  }
}

void DrawFlames(QPainter& p, int frame) {
  // Logs.
  p.setPen(QPen(QColor(40, 20, 8), 1));
  for (int i = 0; i < 2; ++i) {
    QLinearGradient log(0, 78, 0, 88);
    log.setColorAt(0, QColor(120, 70, 36));
    log.setColorAt(1, QColor(60, 30, 12));
    p.setBrush(log);
    p.save();
    p.translate(30, 83);
    // The two logs cross at (30, 83), tilted 8 degrees each way.
    p.rotate(i == 0 ? 8 : -8);
    p.drawRoundedRect(QRectF(-26, -5, 52, 10), 5, 5);
    p.restore();
  }
  // Flames: three tongues whose tips wander from frame to frame.
  Noise n(404);
  for (int layer = 0; layer < 3; ++layer) {
    const QColor outer = layer == 0   ? QColor(220, 60, 10, 210)
                         : layer == 1 ? QColor(255, 140, 20, 220)
                                      : QColor(255, 230, 120, 230);
    // Layers shrink to 1, 0.72 and 0.44 and go from red to yellow. The smallest is painted last,
    // so the bright core lies on top.
    const double scale = 1.0 - layer * 0.28;
    for (int k = 0; k < 3; ++k) {
      const double cx = 30 + (k - 1) * 13 * scale;
      // The frame number moves the sample point along the noise, so heights change gradually
      // instead of jumping. Where the noise is 0, the middle outer tongue is 52 * 1.15 = 59.8 high
      // and its tip is near row 22.
      const double h = (52 + 16 * n.At(k * 3.1 + layer, frame * 0.9)) * scale * (k == 1 ? 1.15 : 0.85);
      // The lean depends on the tongue but not on the layer, so the three layers of a tongue bend
      // together.
      const double lean = 8 * n.At(k * 1.7, frame * 0.7 + 5);
      QPainterPath flame;
      flame.moveTo(cx - 11 * scale, 82);
      flame.cubicTo(cx - 14 * scale, 82 - h * 0.5, cx + lean - 4, 82 - h * 0.8, cx + lean, 82 - h);
      flame.cubicTo(cx + lean + 4, 82 - h * 0.75, cx + 14 * scale, 82 - h * 0.45, cx + 11 * scale, 82);
      flame.closeSubpath();
      p.setPen(Qt::NoPen);
      p.setBrush(outer);
      p.drawPath(flame);
    }
  }
  // Seeding by frame scatters the sparks anew in each frame, yet every run of the tool gives the
  // same ones.
  Random rng(static_cast<std::uint64_t>(frame + 1));
  p.setBrush(QColor(255, 220, 120));
  for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(rng.Range(14, 46), rng.Range(6, 40)), 1, 1);
}

void DrawLamp(QPainter& p, int frame) {
  // The flicker stays between 0.7 and 1 and repeats after 6 frames, the count given in
  // MakeMenuScene. The glow's alpha therefore lies between 105 and 150.
  const double flicker = 0.85 + 0.15 * std::sin(frame * 2 * kPi / 6 + 1);
  DrawGlow(p, QPointF(30, 38), 30, QColor(255, 220, 130, static_cast<int>(150 * flicker)));
  p.setPen(QPen(QColor(60, 40, 20), 1));
  p.setBrush(QColor(150, 110, 50));
  p.drawRect(QRectF(26, 60, 8, 38));
  p.drawRect(QRectF(16, 92, 28, 6));
  QPainterPath shade;
  shade.moveTo(12, 56);
  shade.lineTo(20, 22);
  shade.lineTo(40, 22);
  shade.lineTo(48, 56);
  shade.closeSubpath();
  QLinearGradient g(12, 0, 48, 0);
  g.setColorAt(0, QColor(230, 190, 110));
  g.setColorAt(0.5, QColor(255, 240, 190));
  g.setColorAt(1, QColor(200, 150, 80));
  p.setBrush(g);
  p.drawPath(shade);
}

// Frame 7 is the closed door; frames 0..6 swing it open and shut again.
void DrawDoor(QPainter& p, int frame) {
  // The frame indexes this table directly, so it must be 0 to 7. A longer animation needs more
  // entries.
  static const double kOpen[8] = {0.25, 0.55, 0.85, 1.0, 0.8, 0.5, 0.2, 0.0};
  const double open = kOpen[frame];
  const QRectF doorway(6, 6, 54, 92);
  p.setPen(QPen(QColor(40, 24, 10), 1));
  p.setBrush(QColor(90, 58, 30));
  p.drawRect(QRectF(0, 0, 66, 100));
  QRadialGradient beyond(QPointF(33, 50), 60);
  beyond.setColorAt(0, QColor(255, 236, 170));
  beyond.setColorAt(1, QColor(200, 150, 70));
  p.setBrush(beyond);
  p.drawRect(doorway);
  // The leaf gets narrower as it turns away: 54 pixels when closed and about 13 at full opening,
  // where the angle is 75.6 degrees.
  const double w = doorway.width() * std::cos(open * kPi * 0.42);
  // The free edge grows by up to 8 pixels at both ends, which makes it seem to swing towards the
  // viewer.
  const double skew = 8 * open;
  QPolygonF leaf({doorway.topLeft(), QPointF(doorway.left() + w, doorway.top() - skew),
                  QPointF(doorway.left() + w, doorway.bottom() + skew), doorway.bottomLeft()});
  QLinearGradient wood(doorway.left(), 0, doorway.left() + w, 0);
  wood.setColorAt(0, QColor(130, 80, 40));
  wood.setColorAt(1, QColor(90 - 30 * open, 54 - 20 * open, 24));
  p.setBrush(wood);
  p.drawPolygon(leaf);
  if (w > 12) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(60, 36, 16), 1));
    p.drawRect(QRectF(doorway.left() + w * 0.15, doorway.top() + 10, w * 0.7, 30));
    p.drawRect(QRectF(doorway.left() + w * 0.15, doorway.top() + 50, w * 0.7, 32));
    p.setBrush(QColor(230, 190, 80));
    p.setPen(QPen(QColor(120, 90, 30), 0.8));
    p.drawEllipse(QPointF(doorway.left() + w - 7, doorway.center().y()), 2.6, 2.6);
  }
}

void DrawOptions(QPainter& p, int frame) {
  // A toolbox with two meshing gears turning above it.
  const double a = frame * (kPi / 4) / 8;
  DrawGear(p, QPointF(36, 36), 26, 8, a, QColor(190, 170, 90));
  DrawGear(p, QPointF(72, 46), 18, 8, -a * 26.0 / 18.0 + 0.2, QColor(160, 170, 185));
  QLinearGradient box(0, 66, 0, 108);
  box.setColorAt(0, QColor(210, 40, 30));
  box.setColorAt(1, QColor(120, 14, 10));
  p.setPen(QPen(QColor(70, 10, 6), 1));
  p.setBrush(box);
  p.drawRoundedRect(QRectF(6, 66, 88, 42), 4, 4);
  p.setBrush(QColor(90, 90, 96));
  p.drawRect(QRectF(40, 60, 20, 8));
  p.setBrush(QColor(230, 200, 90));
  p.drawRect(QRectF(44, 76, 12, 6));
}

// A little computer whose screen shows a draughts game in progress; the
// right-hand one faces the other way.
void DrawComputer(QPainter& p, int frame, bool mirrored) {
  if (mirrored) {
    // Together these two map x to 60 - x, which fits only a canvas 60 wide, the size given in
    // MakeMenuScene.
    p.translate(60, 0);
    p.scale(-1, 1);
  }
  p.setPen(QPen(QColor(30, 30, 34), 1));
  QLinearGradient caseGrad(0, 0, 60, 0);
  caseGrad.setColorAt(0, QColor(214, 208, 190));
  caseGrad.setColorAt(1, QColor(150, 144, 128));
  p.setBrush(caseGrad);
  p.drawRoundedRect(QRectF(4, 6, 52, 46), 4, 4);
  p.drawRect(QRectF(22, 52, 16, 10));
  p.drawRoundedRect(QRectF(2, 62, 56, 20), 3, 3);
  p.setBrush(QColor(90, 86, 76));
  for (int i = 0; i < 5; ++i) p.drawRect(QRectF(8 + i * 9, 68, 7, 4));
  p.drawRect(QRectF(10, 74, 40, 4));
  // Screen with a tiny board.
  const QRectF screen(10, 11, 40, 34);
  p.setBrush(QColor(10, 30, 20));
  p.drawRect(screen);
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      // The 6 x 6 squares start at (14, 13) and measure 5.4 by 5. The pieces below are placed with
      // the same numbers, adding 2.7 and 2.5 to reach the middle of a square.
      p.fillRect(QRectF(14 + c * 5.4, 13 + r * 5, 5.4, 5), (r + c) % 2 ? QColor(40, 140, 80) : QColor(190, 230, 200));
    }
  // The red piece moves at step 4 from column 1, row 1 to column 2, row 2. The white one moves up
  // a row at step 6.
  const int step = frame % 8;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 40, 40));
  p.drawEllipse(QPointF(14 + 5.4 * (1 + (step > 3)) + 2.7, 13 + 5 * (step > 3 ? 2 : 1) + 2.5), 2.2, 2.2);
  p.setBrush(QColor(250, 250, 250));
  p.drawEllipse(QPointF(14 + 5.4 * 4 + 2.7, 13 + 5 * (step > 5 ? 3 : 4) + 2.5), 2.2, 2.2);
  // The screen's glow and the power light.
  p.setBrush(QColor(180, 255, 200, step % 2 ? 30 : 10));
  p.drawRect(screen);
  // The light is bright in steps 0, 1, 4 and 5 and dim in the others, half as fast as the screen
  // flickers.
  p.setBrush(step % 4 < 2 ? QColor(60, 255, 80) : QColor(20, 100, 30));
  p.drawEllipse(QPointF(50, 48), 1.6, 1.6);
}

void DrawChest(QPainter& p, int frame) {
  // Frame 0 is the closed chest and frame 4 the fully open one. As with the door, the frame must
  // be 0 to 7.
  static const double kOpen[8] = {0, 0.3, 0.6, 0.85, 1.0, 0.7, 0.4, 0.15};
  const double open = kOpen[frame];
  const QRectF body(8, 46, 104, 50);
  // The glow has to come first so that the chest stands in front of it. The closed chest has none.
  if (open > 0) DrawGlow(p, QPointF(60, 46), 40 + 20 * open, QColor(255, 220, 100, static_cast<int>(200 * open)));
  QLinearGradient wood(0, 46, 0, 96);
  wood.setColorAt(0, QColor(150, 90, 40));
  wood.setColorAt(1, QColor(80, 44, 18));
  p.setPen(QPen(QColor(40, 20, 8), 1));
  p.setBrush(wood);
  p.drawRect(body);
  // The lid rises and tilts back.
  const double lidH = 30 * (1 - 0.75 * open);
  QPainterPath lid;
  lid.moveTo(8, 46);
  lid.lineTo(8, 46 - lidH * 0.5);
  lid.quadTo(60, 46 - lidH * 1.4 - 6 * open, 112, 46 - lidH * 0.5);
  lid.lineTo(112, 46);
  lid.closeSubpath();
  // The dark gap and the coins go between body and lid, so a lid that is only slightly raised
  // still covers part of them.
  if (open > 0) {
    p.setBrush(QColor(40, 20, 10));
    p.drawRect(QRectF(12, 40, 96, 8));
    p.setBrush(QColor(255, 215, 80));
    for (int i = 0; i < 6; ++i) p.drawEllipse(QPointF(22 + i * 15, 44), 5, 3);
  }
  // The coins changed the brush, so the wood has to be set again for the lid.
  p.setBrush(wood);
  p.save();
  p.translate(0, -14 * open);
  p.drawPath(lid);
  p.restore();
  // Iron bands and the lock.
  p.setBrush(QColor(70, 70, 76));
  for (double x : {22.0, 94.0}) p.drawRect(QRectF(x, 46, 6, 50));
  p.setBrush(QColor(220, 180, 60));
  p.drawRoundedRect(QRectF(53, 50, 14, 16), 2, 2);
  p.setBrush(QColor(40, 30, 10));
  p.drawEllipse(QPointF(60, 57), 2, 2);
}

// --- link icons -----------------------------------------------------------------

QImage Icon(const std::function<void(QPainter&)>& draw) {
  // The icon is drawn alone on its own canvas first, because the shadow is made from its finished
  // shape.
  QImage shape = Canvas(48, 48);
  {
    // The inner block ends this painter before the shape is used as a source.
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
  }
  QImage out = Canvas(48, 48);
  QPainter p(&out);
  // The shadow goes down before the picture; the other way round it would darken the icon.
  DrawSoftShadow(p, shape, QPointF(1.5, 2), 4, 0.6);
  p.drawImage(0, 0, shape);
  p.end();
  return out.convertToFormat(QImage::Format_ARGB32);
}

void Earth(QPainter& p) {
  QRadialGradient sea(QPointF(18, 16), 30);
  sea.setColorAt(0, QColor(120, 190, 255));
  sea.setColorAt(1, QColor(10, 50, 140));
  p.setPen(QPen(QColor(10, 30, 80), 1));
  p.setBrush(sea);
  p.drawEllipse(QPointF(24, 23), 20, 20);
  p.save();
  QPainterPath globe;
  globe.addEllipse(QPointF(24, 23), 20, 20);
  // The clip trims the land to the globe. The restore after it lifts the clip again and also
  // brings back the outline pen.
  p.setClipPath(globe);
  p.setBrush(QColor(70, 170, 70));
  p.setPen(Qt::NoPen);
  QPainterPath land;
  land.moveTo(10, 10);
  land.cubicTo(20, 6, 26, 14, 22, 20);
  land.cubicTo(18, 26, 24, 32, 20, 40);
  land.cubicTo(12, 36, 6, 26, 10, 10);
  land.moveTo(30, 8);
  land.cubicTo(40, 10, 44, 20, 38, 26);
  land.cubicTo(34, 30, 28, 24, 30, 18);
  land.closeSubpath();
  p.drawPath(land);
  p.restore();
  p.setPen(QPen(QColor(255, 255, 255, 90), 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(24, 23), 9, 20);
  p.drawLine(QPointF(4, 23), QPointF(44, 23));
}

void Chat(QPainter& p) {
  const auto bubble = [&](QRectF r, QColor c, bool left) {
    QPainterPath b;
    b.addRoundedRect(r, 7, 7);
    const double tx = left ? r.left() + 8 : r.right() - 8;
    // The tail starts a pixel above the bottom edge, so it overlaps the bubble and the two can
    // merge.
    b.moveTo(tx - 3, r.bottom() - 1);
    b.lineTo(tx + (left ? -6 : 6), r.bottom() + 7);
    b.lineTo(tx + 5, r.bottom() - 1);
    QLinearGradient g(0, r.top(), 0, r.bottom());
    g.setColorAt(0, c.lighter(140));
    g.setColorAt(1, c);
    p.setBrush(g);
    p.setPen(QPen(c.darker(200), 1));
    // Merging the outlines removes the line between bubble and tail. It also stops the odd-even
    // fill from leaving their overlap empty.
    p.drawPath(b.simplified());
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(r.center().x() - 7 + i * 7, r.center().y()), 2, 2);
  };
  bubble(QRectF(4, 6, 30, 20), QColor(40, 140, 230), true);
  // Painted second, so it lies over the lower right part of the first bubble.
  bubble(QRectF(15, 22, 30, 18), QColor(80, 190, 80), false);
}

void Phone(QPainter& p) {
  QLinearGradient body(10, 0, 38, 0);
  body.setColorAt(0, QColor(60, 64, 70));
  body.setColorAt(1, QColor(20, 22, 26));
  p.setPen(QPen(QColor(10, 10, 12), 1));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(12, 3, 24, 42), 4, 4);
  QLinearGradient screen(0, 7, 0, 39);
  screen.setColorAt(0, QColor(140, 220, 110));
  screen.setColorAt(1, QColor(40, 140, 60));
  p.setBrush(screen);
  p.drawRect(QRectF(14.5, 8, 19, 30));
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(24, 13), QPointF(24, 27));
  p.drawLine(QPointF(24, 29), QPointF(18, 22));
  p.drawLine(QPointF(24, 29), QPointF(30, 22));
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(QPointF(18, 33), QPointF(30, 33));
}

void PlayButton(QPainter& p) {
  QLinearGradient g(0, 4, 0, 44);
  g.setColorAt(0, QColor(255, 255, 255));
  g.setColorAt(1, QColor(210, 214, 222));
  p.setPen(QPen(QColor(120, 124, 130), 1));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(4, 4, 40, 40), 9, 9);
  // The triangle's box is centred on x = 27, but its centre of gravity is at 23.7, close to the
  // button's middle at 24.
  const QPolygonF tri({QPointF(17, 12), QPointF(37, 24), QPointF(17, 36)});
  QLinearGradient t(17, 12, 37, 36);
  t.setColorAt(0, QColor(40, 200, 120));
  t.setColorAt(0.5, QColor(40, 140, 250));
  t.setColorAt(1, QColor(250, 70, 70));
  p.setBrush(t);
  p.setPen(Qt::NoPen);
  p.drawPolygon(tri);
}

void Stats(QPainter& p) {
  p.setPen(QPen(QColor(40, 40, 50), 1));
  p.setBrush(QColor(250, 250, 240));
  p.drawRoundedRect(QRectF(4, 4, 40, 40), 5, 5);
  const QColor bars[4] = {QColor(230, 60, 50), QColor(250, 180, 40), QColor(60, 170, 70), QColor(50, 110, 220)};
  const double heights[4] = {14, 24, 18, 30};
  for (int i = 0; i < 4; ++i) {
    p.setBrush(bars[i]);
    // Bars grow upwards from row 38, so the top is 38 minus the height: the tallest starts at row
    // 8, inside the card.
    p.drawRect(QRectF(9 + i * 8.5, 38 - heights[i], 7, heights[i]));
  }
  p.drawLine(QPointF(8, 38.5), QPointF(42, 38.5));
}

void Tournament(QPainter& p) {
  // A still cup: with shine off, the division by frames - 1 in DrawCup isn't reached, so a count
  // of 1 does no harm.
  DrawCup(p, QRectF(8, 4, 32, 40), 0, 1, false);
  p.setPen(QPen(QColor(60, 30, 10), 1));
  p.setBrush(QColor(200, 30, 30));
  p.drawEllipse(QPointF(24, 17), 5, 5);
  p.setBrush(QColor(250, 250, 250));
  p.drawEllipse(QPointF(24, 17), 2, 2);
}

void Help(QPainter& p) {
  QRadialGradient g(QPointF(18, 16), 28);
  g.setColorAt(0, QColor(120, 180, 255));
  g.setColorAt(1, QColor(20, 60, 170));
  p.setPen(QPen(QColor(10, 30, 90), 1));
  p.setBrush(g);
  p.drawEllipse(QPointF(24, 24), 20, 20);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  // The question mark is a filled path, so the white brush colours it and not the pen.
  p.drawPath(CentredText("?", SerifFont(30, true), QPointF(24, 24)));
}

// All shades of the bulb come from the one colour passed in, so a further status colour needs only
// another call.
void Lamp(QPainter& p, QColor colour) {
  DrawGlow(p, QPointF(24, 19), 22, QColor(colour.red(), colour.green(), colour.blue(), 120));
  QRadialGradient bulb(QPointF(20, 14), 18);
  bulb.setColorAt(0, colour.lighter(170));
  bulb.setColorAt(1, colour.darker(140));
  p.setPen(QPen(colour.darker(250), 1));
  p.setBrush(bulb);
  p.drawEllipse(QPointF(24, 19), 13, 14);
  QLinearGradient metal(16, 0, 32, 0);
  metal.setColorAt(0, QColor(120, 120, 126));
  metal.setColorAt(0.5, QColor(230, 230, 236));
  metal.setColorAt(1, QColor(110, 110, 116));
  p.setBrush(metal);
  p.setPen(QPen(QColor(60, 60, 66), 1));
  p.drawRect(QRectF(17, 32, 14, 10));
  p.drawLine(QPointF(17, 35.5), QPointF(31, 35.5));
  p.drawLine(QPointF(17, 38.5), QPointF(31, 38.5));
  p.setBrush(QColor(60, 60, 66));
  p.drawRoundedRect(QRectF(20, 42, 8, 4), 2, 2);
}

}  // namespace

// Draws a round light that fades to nothing at radius r. It leaves the painter without a pen and
// with the glow as its brush, so callers must set both before drawing shapes of their own.
void DrawGlow(QPainter& p, QPointF c, double r, QColor colour) {
  QRadialGradient glow(c, r);
  glow.setColorAt(0, colour);
  // The rim keeps the same red, green and blue and loses only its alpha. The colour is passed by
  // value, so the caller's copy stays as it was.
  colour.setAlpha(0);
  glow.setColorAt(1, colour);
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(c, r, r);
}

// Goes round the circle in twice as many steps as there are teeth, alternating between the full
// radius and 0.8 of it. With 8 teeth each step is 22.5 degrees. The number of teeth must be above
// zero, since the angle is divided by it.
void DrawGear(QPainter& p, QPointF c, double r, int teeth, double angle, const QColor& colour) {
  QPainterPath gear;
  for (int i = 0; i < teeth * 2; ++i) {
    const double a0 = angle + i * kPi / teeth, a1 = angle + (i + 1) * kPi / teeth;
    const double rr = (i % 2 == 0) ? r : r * 0.8;
    const QPointF p0 = c + QPointF(rr * std::cos(a0), rr * std::sin(a0));
    const QPointF p1 = c + QPointF(rr * std::cos(a1), rr * std::sin(a1));
    if (i == 0)
      gear.moveTo(p0);
    else
      gear.lineTo(p0);
    gear.lineTo(p1);
  }
  gear.closeSubpath();
  // A second outline inside the first stays empty under the odd-even fill, which makes the axle
  // hole.
  gear.addEllipse(c, r * 0.28, r * 0.28);
  QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
  g.setColorAt(0, colour.lighter(150));
  g.setColorAt(1, colour.darker(160));
  p.setBrush(g);
  p.setPen(QPen(colour.darker(250), 1));
  p.drawPath(gear);
}

// Measures are fractions of the box, so the same cup serves the 52 x 84 animation and the 32 x 40
// icon. With shine on, frames must be more than 1, because the glint's position divides by frames
// - 1.
void DrawCup(QPainter& p, QRectF box, int frame, int frames, bool shine) {
  const double w = box.width(), h = box.height(), x = box.left(), y = box.top();
  QLinearGradient gold(x, 0, x + w, 0);
  gold.setColorAt(0, QColor(150, 100, 20));
  gold.setColorAt(0.4, QColor(255, 220, 90));
  gold.setColorAt(1, QColor(140, 90, 10));
  p.setPen(QPen(QColor(100, 66, 10), 1));
  p.setBrush(gold);
  QPainterPath bowl;
  bowl.moveTo(x + w * 0.18, y + h * 0.08);
  bowl.lineTo(x + w * 0.82, y + h * 0.08);
  bowl.cubicTo(x + w * 0.82, y + h * 0.45, x + w * 0.65, y + h * 0.55, x + w * 0.54, y + h * 0.58);
  bowl.lineTo(x + w * 0.54, y + h * 0.72);
  bowl.lineTo(x + w * 0.46, y + h * 0.72);
  bowl.lineTo(x + w * 0.46, y + h * 0.58);
  bowl.cubicTo(x + w * 0.35, y + h * 0.55, x + w * 0.18, y + h * 0.45, x + w * 0.18, y + h * 0.08);
  p.drawPath(bowl);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(200, 150, 40), w * 0.05));
  // Qt counts arc angles in sixteenths of a degree, anticlockwise from the right. Starting at 90
  // gives the left half for this handle, and -90 gives the right half for the other.
  p.drawArc(QRectF(x + w * 0.02, y + h * 0.12, w * 0.26, h * 0.22), 90 * 16, 180 * 16);
  p.drawArc(QRectF(x + w * 0.72, y + h * 0.12, w * 0.26, h * 0.22), -90 * 16, 180 * 16);
  p.setPen(QPen(QColor(60, 30, 10), 1));
  QLinearGradient base(0, y + h * 0.72, 0, y + h);
  base.setColorAt(0, QColor(110, 60, 30));
  base.setColorAt(1, QColor(50, 26, 10));
  p.setBrush(base);
  p.drawRect(QRectF(x + w * 0.3, y + h * 0.72, w * 0.4, h * 0.1));
  p.drawRect(QRectF(x + w * 0.2, y + h * 0.82, w * 0.6, h * 0.16));
  p.setBrush(QColor(230, 200, 100));
  p.drawRect(QRectF(x + w * 0.32, y + h * 0.86, w * 0.36, h * 0.07));
  if (shine && frame > 0) {
    // A glint sweeping across the bowl.
    const double t = static_cast<double>(frame) / (frames - 1);
    p.save();
    // The fill below covers the whole box, so this clip keeps the glint on the bowl.
    p.setClipPath(bowl);
    // The band is a fifth of the width. With 8 frames it spans -0.1 to 0.1 of the width in frame 1
    // and 1.1 to 1.3 in frame 7, so it is off the bowl at both ends of the sweep.
    QLinearGradient glint(x + w * (t * 1.4 - 0.3), 0, x + w * (t * 1.4 - 0.1), 0);
    glint.setColorAt(0, QColor(255, 255, 255, 0));
    glint.setColorAt(0.5, QColor(255, 255, 240, 200));
    glint.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(box, glint);
    p.restore();
  }
}

// A small face for the World Top Ten lists: short hair for a man, long
// hair in a darker shade for a woman.
QImage Face(bool female) {
  QImage out = Canvas(16, 16);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor hair = female ? QColor(150, 70, 30) : QColor(90, 60, 30);
  p.setPen(Qt::NoPen);
  p.setBrush(hair);
  // The hair goes first and the face covers its middle. Long hair reaches the bottom of the
  // picture on both sides, while short hair ends at row 9.
  if (female) {
    p.drawRoundedRect(QRectF(2, 2, 12, 14), 5, 5);
  } else {
    p.drawEllipse(QRectF(3, 1, 10, 8));
  }
  p.setBrush(QColor(250, 210, 170));
  p.setPen(QPen(QColor(170, 120, 80), 0.8));
  p.drawEllipse(QRectF(4, 3.5, 8, 10));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 40, 60));
  p.drawEllipse(QPointF(6.5, 8), 0.9, 0.9);
  p.drawEllipse(QPointF(9.5, 8), 0.9, 0.9);
  p.setPen(QPen(female ? QColor(200, 40, 60) : QColor(150, 60, 50), 0.9));
  p.drawLine(QPointF(7, 11), QPointF(9, 11));
  p.end();
  return out.convertToFormat(QImage::Format_ARGB32);
}

// Asks the sink about each name before drawing, so pictures that aren't wanted cost no work.
void MakeMenuScene(AssetSink& sink) {
  if (sink.Wants("FonB")) sink.Jpeg("FonB", Room(0));
  if (sink.Wants("FonG")) sink.Jpeg("FonG", Room(1));
  // The numbers are width, height, frame count and delay. Size and frame count must agree with the
  // draw function, whose coordinates, tables and periods are written for them.
  const auto anim = [&](const char* name, int w, int h, int frames, int delay,
                        const std::function<void(QPainter&, int)>& draw) {
    if (sink.Wants(name)) sink.Anim(name, Animate(w, h, frames, delay, draw));
  };
  anim("GWindow", 140, 250, 8, 90, DrawWindow);
  anim("GRose", 100, 110, 12, 110, DrawRose);
  anim("GKamin", 60, 90, 8, 100, DrawFlames);
  anim("GLamp", 60, 100, 6, 120, DrawLamp);
  anim("GExit", 66, 100, 8, 90, DrawDoor);
  anim("GOptions", 100, 110, 8, 80, DrawOptions);
  anim("GPCL", 60, 90, 8, 250, [](QPainter& p, int f) { DrawComputer(p, f, false); });
  anim("GPCR", 60, 90, 8, 250, [](QPainter& p, int f) { DrawComputer(p, f, true); });
  // The 8 given to DrawCup must equal the frame count before it, or the glint won't finish its
  // sweep on the last frame.
  anim("GSafeMSm", 60, 90, 8, 90, [](QPainter& p, int f) { DrawCup(p, QRectF(4, 4, 52, 84), f, 8, true); });
  anim("GLarezR", 120, 100, 8, 110, DrawChest);
  const auto icon = [&](const char* name, const std::function<void(QPainter&)>& draw) {
    if (sink.Wants(name)) sink.Picture(name, Icon(draw));
  };
  icon("Earth48", Earth);
  icon("GChat048", Chat);
  icon("Android", Phone);
  icon("GPlay", PlayButton);
  icon("IconStat", Stats);
  icon("IconTour", Tournament);
  icon("IconHelp", Help);
  icon("AccountRed", [](QPainter& p) { Lamp(p, QColor(230, 40, 30)); });
  icon("AccountYellow", [](QPainter& p) { Lamp(p, QColor(240, 200, 30)); });
  icon("AccountGreen", [](QPainter& p) { Lamp(p, QColor(40, 200, 60)); });
  // The faces are 16 x 16 and don't go through Icon, so they get no shadow.
  if (sink.Wants("FaceMale")) sink.Picture("FaceMale", Face(false));
  if (sink.Wants("FaceFemale")) sink.Picture("FaceFemale", Face(true));
}

}  // namespace quarnel::assetgen
