// SPDX-License-Identifier: GPL-3.0-or-later
#include "boards.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "art.h"
#include "board_mapper.h"
#include "board_scenes.h"
#include "board_view/geometry.h"
#include "materials.h"
#include "sink.h"

namespace quarnel::assetgen {

namespace {

using board_view::BoardTheme;

// Where the frame ends around the playing area (board units), how deep the
// front of a 3D slab is (pixels), and where the labels go.
struct BoardLayout {
  // Side frames may narrow towards the near edge (sideNear at v = 8), so
  // that the near corners stay inside the picture.
  double left = 0.5, right = 0.5, top = 0.5, bottom = 0.5, sideNear = -1;
  // Stays 0 on flat boards, for which no front face is painted.
  double faceDepth = 0;
  // Picture rectangles holding the letters and digits. Labels are clipped to them, and the same
  // rectangles are cut from the reversed picture.
  QRect fileStrip, rankStrip;
  std::array<QPointF, 8> fileCentres{};  // column 3..10
  std::array<QPointF, 8> rankCentres{};  // row 3..10
  QFont font;
};

QFont LabelFont(double px) { return SansFont(px, true); }

double MaxGlyphWidth(const QFont& font, const QString& glyphs) {
  const QFontMetricsF fm(font);
  // Measures the ink of each glyph rather than its advance, because labels are centred and kept
  // clear by their visible outline.
  double w = 0;
  for (const QChar ch : glyphs) w = std::max(w, fm.tightBoundingRect(QString(ch)).width());
  return w;
}

double CapHeight(const QFont& font) { return QFontMetricsF(font).tightBoundingRect("ABDH1348").height(); }

// The frame takes up all that the 8 x 8 cells leave free. With cells of 50 and an origin at 30 the
// left frame is 0.6 cells, plus the margin of 0.01.
BoardLayout FlatLayout(const BoardTheme& t) {
  BoardLayout l;
  const double cell = t.cellSize;
  l.left = t.originX / cell;
  l.top = t.originY / cell;
  // The extra 0.01 on all four sides keeps rounding from pushing samples at the picture's edge
  // outside the frame, where they would count as uncovered.
  l.right = (t.pictureWidth - t.originX - 8 * cell) / cell + 0.01;
  l.bottom = (t.pictureHeight - t.originY - 8 * cell) / cell + 0.01;
  l.left += 0.01;
  l.top += 0.01;
  // Leaves at least one pixel between the digit strip and the playing area. With an origin at 14
  // and a strip at 3 the width is 10 and the font gets 12 pixels.
  const int rankWidth = std::min(12, t.originX - t.rankStripX - 1);
  l.rankStrip = QRect(t.rankStripX, t.rankStripY, rankWidth, 300);
  l.fileStrip = QRect(t.fileStripX, t.fileStripY, 300, 12);
  l.font = LabelFont(std::min(12, rankWidth + 2));
  for (int k = 0; k < 8; ++k) {
    const double centre = t.originX + cell * (k + 0.5);
    l.fileCentres[static_cast<std::size_t>(k)] = {centre, l.fileStrip.top() + l.fileStrip.height() / 2.0};
    l.rankCentres[static_cast<std::size_t>(k)] = {l.rankStrip.left() + rankWidth / 2.0, t.originY + cell * (k + 0.5)};
  }
  return l;
}

// Digits sit on the left side of the frame at the same fraction of a cell
// from the playing area in every row, so they follow the perspective; the
// nearest one touches the left end of the strip. Letters sit under the
// column centres on the near side of the frame.
BoardLayout PerspectiveLayout(int theme, const BoardMapper& m) {
  const BoardTheme& t = m.theme();
  BoardLayout l;
  double px = 14;
  // Distance from the top of the digit strip to the centre of the farthest digit.
  const double rowGap = board_view::CellBox3D(theme, 3, 3).y + 20 - t.rankStripY;
  // A centred digit may be twice that distance tall, less a pixel at each end; its height is taken
  // as 0.73 of the font size. A distance of 5 gives 8 / 0.73, so 10 pixels.
  px = std::min(px, std::floor((2 * rowGap - 2) / 0.73));
  l.font = LabelFont(px);
  double glyphW = MaxGlyphWidth(l.font, "12345678ABCDEFGH");
  double capH = CapHeight(l.font);

  // Letters: shrink the font until the first letter fits right of the strip start.
  const double stripH = 14;
  // All letters share one height, so this single board line through the middle of the strip
  // supplies the column centres for all of them.
  const double letterV = m.VAt(t.fileStripY + stripH / 2);
  const double firstCentre = m.Left(letterV) + 0.5 * m.PixelsPerU(letterV);
  // The outermost letters may sit up to two pixels off their column centre.
  while (firstCentre + 2 - t.fileStripX < glyphW / 2 + 1 && px > 8) {
    // Both measurements are taken again for the new font, since the loop test and the digit layout
    // below depend on them. The shrinking stops at 8 pixels.
    px -= 1;
    l.font = LabelFont(px);
    glyphW = MaxGlyphWidth(l.font, "12345678ABCDEFGH");
    capH = CapHeight(l.font);
  }
  for (int k = 0; k < 8; ++k)
    l.fileCentres[static_cast<std::size_t>(k)] = {m.Left(letterV) + (k + 0.5) * m.PixelsPerU(letterV),
                                                  t.fileStripY + stripH / 2};
  // Keeps the first letter at least one pixel inside the strip; it moves right of its column
  // centre only when it would not fit otherwise.
  l.fileCentres[0].setX(std::max(firstCentre, t.fileStripX + 1 + glyphW / 2));
  const double lastCentre = l.fileCentres[7].x();
  // The strip ends as far beyond the last centre as it begins before the first. From 20, with
  // centres at 40 and 320, it runs to 340.
  l.fileStrip = QRect(t.fileStripX, t.fileStripY,
                      static_cast<int>(std::ceil(lastCentre + (firstCentre - t.fileStripX))) - t.fileStripX,
                      static_cast<int>(stripH));

  // Digits.
  double alpha = 1e9;
  std::array<double, 8> ys{}, vs{};
  for (int k = 0; k < 8; ++k) {
    ys[static_cast<std::size_t>(k)] = board_view::CellBox3D(theme, 3, k + 3).y + 20;
    vs[static_cast<std::size_t>(k)] = m.VAt(ys[static_cast<std::size_t>(k)]);
    // Pixels by which the digit's centre can move left of the playing area in this row and still
    // stay a pixel inside the strip.
    const double room = m.Left(vs[static_cast<std::size_t>(k)]) - (t.rankStripX + 1 + glyphW / 2);
    // The tightest row decides for all of them: 12 pixels at 30 per cell allow 0.4, 20 at 40 allow
    // 0.5, so every digit sits 0.4 cells out.
    alpha = std::min(alpha, room / m.PixelsPerU(vs[static_cast<std::size_t>(k)]));
  }
  double right = 0, needFar = 0, needNear = 0;
  for (int k = 0; k < 8; ++k) {
    const double v = vs[static_cast<std::size_t>(k)];
    const double x = m.Left(v) - alpha * m.PixelsPerU(v);
    l.rankCentres[static_cast<std::size_t>(k)] = {x, ys[static_cast<std::size_t>(k)]};
    right = std::max(right, x + glyphW / 2 + 2);
    // Frame width that this row's digit needs, with 5 pixels to spare beyond its ink. Far rows
    // have fewer pixels per cell, so the same digit takes more of the frame there.
    const double need = alpha + (glyphW / 2 + 5) / m.PixelsPerU(v);
    needFar = std::max(needFar, need);
    if (k == 7) needNear = need;
  }
  // Can only be sized now, after the final font and the rightmost digit are known.
  l.rankStrip = QRect(t.rankStripX, t.rankStripY, static_cast<int>(std::ceil(right)) - t.rankStripX,
                      static_cast<int>(std::ceil(ys[7] + capH / 2 + 2)) - t.rankStripY);

  l.left = l.right = std::max(0.42, needFar);
  l.top = 0.42;
  // The near side must hold the letter strip and 5 pixels below it, and is never thinner than half
  // a cell.
  l.bottom = std::max(0.5, m.VAt(t.fileStripY + stripH + 5) - 8);
  // The room left of the near corner; the frame narrows linearly to it, which
  // still clears every digit (their need shrinks faster than linearly).
  const double vb = 8 + l.bottom;
  // The smaller of the gaps beside the two near corners, less 2 pixels, turned into board units.
  const double room = std::min(m.Left(vb) - 2, t.pictureWidth - 2 - (m.Left(vb) + m.Width(vb))) / m.PixelsPerU(vb);
  // The digits win over the corner: the frame is not narrowed below what the nearest digit needs.
  // The bounds are in order because needNear is one of the values needFar is the maximum of, and
  // left is no smaller than needFar.
  l.sideNear = std::clamp(room, needNear, l.left);
  const double nearY = m.Y(8 + l.bottom);
  // The front face takes the height left under the near edge, less 2 pixels and at most 16.
  // Without such space it is 0 and no face is drawn.
  l.faceDepth = std::clamp(t.pictureHeight - 2 - nearY, 0.0, 16.0);
  return l;
}

// ---------------------------------------------------------------------------
// Theme styles

struct BoardStyle {
  Material light, dark, frame;
  // The ink is painted over the shade. Styles with a light frame replace both, giving dark ink on
  // a light shade.
  Rgb labelInk = Hex("#f0d890");
  Rgb labelShade = Hex("#000000");
  bool tiles = true;            // raised tiles with a groove between them
  bool alternateGrain = false;  // turn the pattern of dark cells by 90 degrees
  std::optional<Rgb> inlay;     // a thin line along the frame
  bool rivets = false;
  double sheen = 0.0;  // polished highlight over the whole board
  // Where this is unset, pixels outside the board and its front face are left uncovered and
  // whatever is behind them shows.
  std::optional<Material> ground;
  SceneKind scene = SceneKind::None;
};

// Gloss stands before the seed in Material but last here, so that it can be left out, as all calls
// in StyleFor do.
Material M(Finish f, const char* a, const char* b, const char* c, double scale, std::uint64_t seed, double gloss = 0) {
  return Material{f, Hex(a), Hex(b), Hex(c), scale, gloss, seed};
}

BoardStyle StyleFor(int theme) {
  BoardStyle s;
  // Parts of a theme use this value and the next ones up to + 3. Steps of 37 keep themes apart:
  // theme 2 uses numbers from 1074, theme 3 from 1111.
  const auto seed = static_cast<std::uint64_t>(1000 + theme * 37);
  switch (theme) {
    case 0:
    // Themes that share a case get the same colours but not the same seed, as the seed is computed
    // from the theme number.
    case 9:
      s.light = M(Finish::Marble, "#ece6d6", "#a39c8a", "#ddd5c0", 0.9, seed);
      s.dark = M(Finish::Marble, "#1f6440", "#cfe3cf", "#0d3a22", 0.8, seed + 1);
      s.frame = M(Finish::Marble, "#17452d", "#8fb59a", "#0a2517", 0.7, seed + 2);
      s.inlay = Hex("#d8b45a");
      s.sheen = 0.22;
      break;
    case 1:
    case 8:
      s.light = M(Finish::Marble, "#e2e6ee", "#8f98ab", "#d0d6e2", 0.9, seed);
      s.dark = M(Finish::Marble, "#1d3168", "#aabbe6", "#0c1840", 0.8, seed + 1);
      s.frame = M(Finish::Marble, "#13224a", "#7d8fc4", "#0a1230", 0.7, seed + 2);
      s.inlay = Hex("#c9d2e8");
      s.sheen = 0.22;
      break;
    case 2:
      s.light = M(Finish::Marble, "#f1e9da", "#c49a8a", "#e6dccb", 0.9, seed);
      s.dark = M(Finish::Marble, "#2e7050", "#e8f4e8", "#17503a", 1.1, seed + 1);
      s.frame = M(Finish::Marble, "#151515", "#9a9a9a", "#262626", 0.7, seed + 2);
      s.inlay = Hex("#d4af37");
      s.sheen = 0.2;
      break;
    case 3:
      s.light = M(Finish::Marble, "#e9f2ef", "#95b8b2", "#d7e8e4", 0.9, seed);
      s.dark = M(Finish::Marble, "#1d8c8c", "#cdf4ee", "#0c5e62", 0.9, seed + 1);
      s.frame = M(Finish::Marble, "#0e4e52", "#7fc4c0", "#063437", 0.7, seed + 2);
      s.inlay = Hex("#e8f8f4");
      s.sheen = 0.22;
      break;
    case 4:
    case 12:
      s.light = M(Finish::Wood, "#ecd09a", "#c99a5c", "#000000", 0.8, seed);
      s.dark = M(Finish::Wood, "#a0602e", "#6a3616", "#000000", 0.8, seed + 1);
      s.frame = M(Finish::Wood, "#5e3d24", "#361f10", "#000000", 0.6, seed + 2);
      s.alternateGrain = true;
      s.labelInk = Hex("#f4dca8");
      s.sheen = 0.08;
      break;
    case 5:
    case 13:
      s.light = M(Finish::Wood, "#dcae70", "#b07a44", "#000000", 0.8, seed);
      s.dark = M(Finish::Wood, "#7c2c18", "#47140a", "#000000", 0.8, seed + 1);
      s.frame = M(Finish::Wood, "#6a2414", "#3a0e06", "#000000", 0.5, seed + 2);
      s.alternateGrain = true;
      s.inlay = Hex("#e0b060");
      s.sheen = 0.1;
      break;
    case 6:
      s.light = M(Finish::Metal, "#cfd3d9", "#959ba4", "#000000", 0.9, seed);
      s.dark = M(Finish::Metal, "#4c525a", "#2a2e34", "#000000", 0.9, seed + 1);
      s.frame = M(Finish::Metal, "#9ca2aa", "#6a7078", "#000000", 0.7, seed + 2);
      // Turns the pattern in all dark cells and no light ones. Where this is off, Cell picks the
      // turned cells by hash.
      s.alternateGrain = true;
      s.rivets = true;
      s.labelInk = Hex("#1a1d22");
      s.labelShade = Hex("#e8ecf0");
      s.sheen = 0.25;
      break;
    case 7:
      s.light = M(Finish::Sand, "#eedfb8", "#d2bb88", "#000000", 1.2, seed);
      s.dark = M(Finish::Granite, "#a8552f", "#74341a", "#c9764a", 1.0, seed + 1);
      s.frame = M(Finish::Sand, "#c8a26c", "#94703e", "#000000", 0.8, seed + 2);
      s.labelInk = Hex("#4a2a10");
      s.labelShade = Hex("#f0dcb0");
      break;
    case 10:
      s.light = M(Finish::Marble, "#e8e8e8", "#8c8c8c", "#d8d8d8", 0.9, seed);
      s.dark = M(Finish::Marble, "#5a5e64", "#cfcfcf", "#383a3e", 0.9, seed + 1);
      s.frame = M(Finish::Marble, "#2a2c2f", "#a0a0a0", "#18191b", 0.7, seed + 2);
      s.inlay = Hex("#d0d0d0");
      s.sheen = 0.22;
      break;
    case 11:
      s.light = M(Finish::Marble, "#efdcd4", "#b8877c", "#e4c8bd", 0.9, seed);
      s.dark = M(Finish::Marble, "#3a2a2e", "#caa0a0", "#1e1416", 0.9, seed + 1);
      s.frame = M(Finish::Marble, "#5e1e24", "#c88c8c", "#3a0e12", 0.7, seed + 2);
      s.inlay = Hex("#e8c0a0");
      s.sheen = 0.22;
      break;
    case 14:
      s.light = M(Finish::Metal, "#dcbc72", "#a47c36", "#000000", 0.9, seed);
      s.dark = M(Finish::Metal, "#6e4a22", "#3e2810", "#000000", 0.9, seed + 1);
      s.frame = M(Finish::Metal, "#8c6a36", "#5a4020", "#000000", 0.7, seed + 2);
      s.alternateGrain = true;
      s.rivets = true;
      s.labelInk = Hex("#fff0c0");
      s.sheen = 0.28;
      break;
    case 15:
      s.light = M(Finish::Metal, "#dadee4", "#a0a6b0", "#000000", 0.9, seed);
      s.dark = M(Finish::Metal, "#3e4656", "#1e232c", "#000000", 0.9, seed + 1);
      s.frame = M(Finish::Metal, "#aab1bb", "#747c88", "#000000", 0.7, seed + 2);
      s.alternateGrain = true;
      s.rivets = true;
      s.labelInk = Hex("#1a2030");
      s.labelShade = Hex("#f0f4f8");
      s.sheen = 0.28;
      break;
    case 16:
      s.light = M(Finish::Sand, "#e6d3a2", "#c4a66c", "#000000", 1.0, seed);
      s.dark = M(Finish::Wood, "#6e5c4a", "#46382a", "#000000", 0.9, seed + 1);
      s.frame = M(Finish::Wood, "#8c7658", "#5a4834", "#000000", 0.6, seed + 2);
      // The ground goes with the scene: Ground paints the shore and the sea into this sand, so
      // both must be set for an island.
      s.ground = M(Finish::Sand, "#ead6a0", "#c9ac70", "#000000", 0.6, seed + 3);
      s.scene = SceneKind::Island;
      s.labelInk = Hex("#fff4d8");
      break;
    case 17:
      s.light = M(Finish::Marble, "#f1f4e8", "#b8c8a8", "#e4ead8", 0.9, seed);
      s.dark = M(Finish::Marble, "#2c7a38", "#c8ecc0", "#145a22", 0.9, seed + 1);
      s.frame = M(Finish::Wood, "#7a5a34", "#4a3418", "#000000", 0.6, seed + 2);
      s.scene = SceneKind::Shamrocks;
      s.inlay = Hex("#e8c060");
      s.sheen = 0.15;
      break;
    case 18:
      s.light = M(Finish::Granite, "#d2cdc4", "#aaa399", "#f2efe8", 0.9, seed);
      s.dark = M(Finish::Granite, "#4c5054", "#2e3236", "#7a8086", 0.9, seed + 1);
      s.frame = M(Finish::Granite, "#7f786e", "#57524a", "#a49c90", 0.7, seed + 2);
      s.scene = SceneKind::Pebbles;
      s.labelInk = Hex("#f4f0e8");
      break;
    case 19:
      s.light = M(Finish::Metal, "#bcc2ca", "#8c929a", "#000000", 0.9, seed);
      s.dark = M(Finish::Metal, "#44484e", "#2a2d31", "#000000", 0.9, seed + 1);
      s.frame = M(Finish::Metal, "#70767e", "#4a4e54", "#000000", 0.7, seed + 2);
      s.rivets = true;
      s.scene = SceneKind::NutsAndBolts;
      s.labelInk = Hex("#f8d040");
      s.sheen = 0.25;
      break;
    case 20:
      s.light = M(Finish::Wood, "#cfa86c", "#9c7444", "#000000", 0.8, seed);
      s.dark = M(Finish::Wood, "#5c3c1e", "#36220e", "#000000", 0.8, seed + 1);
      s.frame = M(Finish::Granite, "#8e897f", "#5f5b53", "#b0aa9e", 0.6, seed + 2);
      s.alternateGrain = true;
      // Covers everything nearer than the castle wall, which DrawSceneBehind paints; Ground adds
      // the joints between the flagstones.
      s.ground = M(Finish::Granite, "#6e6a62", "#4a4740", "#8a857a", 0.35, seed + 3);
      s.scene = SceneKind::Castle;
      s.labelInk = Hex("#f8e8b0");
      break;
    case 21:
      s.light = M(Finish::Plain, "#ee8e2c", "#c0620e", "#000000", 1.5, seed);
      s.dark = M(Finish::Plain, "#2c1b36", "#150b1e", "#000000", 1.5, seed + 1);
      s.frame = M(Finish::Wood, "#3c2549", "#1c0e28", "#000000", 0.6, seed + 2);
      s.scene = SceneKind::Halloween;
      s.labelInk = Hex("#ffa030");
      s.sheen = 0.12;
      break;
    case 22:
      s.light = M(Finish::Plain, "#f6e9cc", "#e8d2a6", "#000000", 1.2, seed);
      s.dark = M(Finish::Marble, "#5c361c", "#8a5a34", "#40220c", 1.0, seed + 1);
      s.frame = M(Finish::Sand, "#d6a664", "#a8743a", "#000000", 1.0, seed + 2);
      s.scene = SceneKind::Plate;
      s.labelInk = Hex("#4a240c");
      s.labelShade = Hex("#f8e0b0");
      s.sheen = 0.12;
      break;
    case 23:
      s.light = M(Finish::Marble, "#ebe6cc", "#c7c09a", "#dfd8b8", 0.9, seed);
      s.dark = M(Finish::Plain, "#a21e1e", "#6c0e0e", "#000000", 1.0, seed + 1);
      s.frame = M(Finish::Plain, "#1c1616", "#0a0808", "#000000", 1.0, seed + 2);
      s.inlay = Hex("#d8b040");
      s.scene = SceneKind::Teacup;
      s.labelInk = Hex("#e8c050");
      s.sheen = 0.3;
      break;
    case 24:
    // Any theme number without a case of its own also gets this style.
    default:
      s.light = M(Finish::Wood, "#dcbc8c", "#7c5a34", "#000000", 1.3, seed);
      s.dark = M(Finish::Wood, "#3c281c", "#1c120a", "#000000", 0.9, seed + 1);
      s.frame = M(Finish::Wood, "#6c3a1e", "#40200e", "#000000", 0.6, seed + 2);
      s.alternateGrain = true;
      s.ground = M(Finish::Sand, "#c9a060", "#9a7440", "#000000", 0.4, seed + 3);
      s.scene = SceneKind::Savanna;
      s.inlay = Hex("#e8c070");
      break;
  }
  return s;
}

// ---------------------------------------------------------------------------
// Per-pixel drawing in board space

std::uint64_t Hash(int a, int b, std::uint64_t seed) {
  // Adding 64 keeps small negative indices positive before they become unsigned. The different
  // multipliers make cell (1, 2) hash unlike cell (2, 1).
  Random r(seed ^ (static_cast<std::uint64_t>(a + 64) * 73856093u) ^ (static_cast<std::uint64_t>(b + 64) * 19349663u));
  return r.Next();
}

// Width of the side frames at v, in board units.
double SideWidth(const BoardLayout& l, double v) {
  // A negative sideNear marks a frame of constant width, as FlatLayout leaves it.
  if (l.sideNear < 0) return l.left;
  // With 0.6 at the far edge and 0.4 at the near one, the width at v = 4 is 0.5. Beyond either end
  // of the playing area it stays constant.
  return l.left + (l.sideNear - l.left) * std::clamp(v / 8, 0.0, 1.0);
}

// Computes the board one pixel at a time: Pixel averages four calls of Sample, which turns a
// picture point into board coordinates and hands it to Cell, Frame, Face or Ground. It keeps
// references to the mapper, the layout and the style, so these must outlive it.
class BoardPainter {
 public:
  BoardPainter(const BoardMapper& m, const BoardLayout& l, const BoardStyle& s)
      : m_map(m), m_layout(l), m_style(s), m_light(s.light), m_dark(s.dark), m_frame(s.frame) {
    if (s.ground) m_ground.emplace(*s.ground);
  }

  // Colour and coverage of one pixel, from four samples.
  QRgb Pixel(int x, int y) const {
    // The four points all differ in both x and y, so that an upright or level edge crossing a
    // pixel can still give several steps of coverage.
    static const double kOffsets[4][2] = {{-0.375, -0.125}, {0.125, -0.375}, {0.375, 0.125}, {-0.125, 0.375}};
    Rgb sum;
    int hits = 0;
    for (const auto& o : kOffsets) {
      Rgb c;
      if (Sample(x + 0.5 + o[0], y + 0.5 + o[1], c)) {
        sum = sum + c;
        ++hits;
      }
    }
    if (hits == 0) return 0;
    // Only covered samples enter the average, so an edge pixel keeps its full colour and the
    // missing part goes into alpha alone.
    const Rgb c = (sum * (1.0 / hits)) + Sheen(x, y);
    const QColor q = c.ToColor();
    // Three hits of four give 191. The colour must then be premultiplied, as the picture's format
    // expects.
    const int a = hits * 255 / 4;
    return qPremultiply(qRgba(q.red(), q.green(), q.blue(), a));
  }

 private:
  Rgb Sheen(int x, int y) const {
    if (m_style.sheen <= 0) return {};
    const auto& t = m_map.theme();
    const double hx = t.pictureWidth * 0.32, hy = t.pictureHeight * 0.22;
    const double dx = (x - hx) / (t.pictureWidth * 0.38), dy = (y - hy) / (t.pictureHeight * 0.3);
    // A round fall-off from a point at 32% of the width and 22% of the height. A sheen of 0.22
    // adds 0.22 there and about 0.08 at a distance of 0.38 widths to either side.
    const double k = m_style.sheen * std::exp(-(dx * dx + dy * dy));
    return Rgb{k, k, k * 0.95};
  }

  bool Sample(double x, double y, Rgb& out) const {
    const double v = m_map.VAt(y);
    // Depends on v, because in perspective both the left edge and the width change from line to
    // line.
    const double u = m_map.UAt(x, v);
    const BoardLayout& l = m_layout;
    if (u >= 0 && u < 8 && v >= 0 && v < 8) {
      out = Cell(u, v);
      return true;
    }
    const double side = SideWidth(l, v);
    // This rectangle also contains the playing area, so the test for cells has to come first.
    if (u >= -side && u <= 8 + side && v >= -l.top && v <= 8 + l.bottom) {
      out = Frame(u, v);
      return true;
    }
    if (l.faceDepth > 0) {
      const double vo = 8 + l.bottom;
      const double yo = m_map.Y(vo);
      // Taken at the near edge and not at the pixel's own height, which makes the sides of the
      // front face run straight down.
      const double uo = m_map.UAt(x, vo);
      const double sideOut = SideWidth(l, vo);
      // Starts strictly below the near edge, as the edge itself already belongs to the frame.
      if (y > yo && y <= yo + l.faceDepth && uo >= -sideOut && uo <= 8 + sideOut) {
        out = Face(uo, (y - yo) / l.faceDepth);
        return true;
      }
    }
    // Comes last, so the ground only fills what the board and its front face leave free.
    if (m_ground && InGround(u, v)) {
      out = Ground(u, v);
      return true;
    }
    return false;
  }

  // Distance from the centre of an oval ground around the board, 1 at its rim.
  double GroundRadius(double u, double v) const {
    const bool plate = m_style.scene == SceneKind::Plate;
    const double du = (u - 4) / (4 + m_layout.left + (plate ? 0.8 : 1.5));
    const double dv = (v - 4.3) / (4.3 + m_layout.top + (plate ? 0.15 : 0.5));
    return std::sqrt(du * du + dv * dv);
  }

  bool InGround(double u, double v) const {
    // Here the ground has no outer rim; it fills all that is nearer than the line where the
    // backdrop ends.
    if (m_style.scene == SceneKind::Castle) return v > -1.3;
    if (m_style.scene == SceneKind::Savanna) return v > -0.9;
    return GroundRadius(u, v) <= 1.0;
  }

  Rgb Ground(double u, double v) const {
    Rgb c = m_ground->At(u * 0.5, v * 0.5);
    // Soft shadow of the board, thrown down and to the right.
    const double su = u - 0.35, sv = v - 0.45;
    // The largest of four signed distances to the sides: negative inside the shifted outline,
    // positive outside it.
    const double outside =
        std::max({-m_layout.left - su, su - 8 - m_layout.right, -m_layout.top - sv, sv - 8 - m_layout.bottom - 0.35});
    // Halves the brightness well inside the shadow and fades to no effect 0.7 units outside.
    c = c * (1 - 0.5 * (1 - Smoothstep(-0.15, 0.7, outside)));
    if (m_style.scene == SceneKind::Castle) {
      // Flagstones: joints every 1.6 units, every other course shifted.
      const double course = std::floor((v + 8) / 1.6);
      const double fu = (u + 8 + 0.8 * std::fmod(course, 2.0)) / 1.6, fv = (v + 8) / 1.6;
      // Distance to the nearest joint in pixels, so joints stay equally thin near and far. At fu =
      // 3.01 and 40 pixels per unit it is 0.64, which counts as joint.
      const double ju = std::fabs(fu - std::round(fu)) * 1.6 * m_map.PixelsPerU(v);
      const double jv = std::fabs(fv - std::round(fv)) * 1.6 * m_map.PixelsPerV(v);
      if (std::min(ju, jv) < 1.0) c = c * 0.55;
    }
    if (m_style.scene == SceneKind::Island) {
      // Sand, wet sand, a line of foam and a ring of shallow sea.
      const double r = GroundRadius(u, v);
      // The rings are mixed from the inside outwards by radius: wet sand from 0.74, sea from 0.82.
      // The foam comes last because it has to cover the line where those two meet.
      c = Mix(c, Hex("#b08c58"), Smoothstep(0.74, 0.82, r));
      const Rgb sea = Mix(Hex("#48c0c8"), Hex("#1a5a9a"), Smoothstep(0.84, 1.0, r)) *
                      (0.92 + 0.16 * m_ground->At(u * 2.0, v * 6.0).Luma());
      c = Mix(c, sea, Smoothstep(0.82, 0.845, r));
      c = Mix(c, Hex("#f0f8f8"), Smoothstep(0.8, 0.82, r) * (1 - Smoothstep(0.83, 0.85, r)));
    }
    if (m_style.scene == SceneKind::Plate) {
      const double r = GroundRadius(u, v);
      c = c *
          (1.0 - 0.12 * Smoothstep(0.78, 0.84, r) + 0.1 * Smoothstep(0.84, 0.9, r) - 0.2 * Smoothstep(0.95, 1.0, r));
      if (r > 0.88 && r < 0.9) c = Mix(c, Hex("#2a4aa0"), 0.8);
    }
    return c;
  }

  Rgb Cell(double u, double v) const {
    const int i = static_cast<int>(std::floor(v)), j = static_cast<int>(std::floor(u));
    // The far left cell, 0 and 0, is light; cells with an odd sum are dark.
    const bool dark = (i + j) % 2 == 1;
    const std::uint64_t h = Hash(i, j, m_style.light.seed);
    // Two separate 16-bit parts of the hash move the pattern by up to 10 units each way, so that
    // it does not run on from one cell into the next.
    const double ox = static_cast<double>(h & 0xFFFF) / 6553.6, oy = static_cast<double>((h >> 16) & 0xFFFF) / 6553.6;
    double angle = 0;
    if (m_style.alternateGrain && dark) angle = kPi / 2;
    // Bit 40 is not used by the offsets, so the turn is independent of them.
    if (!m_style.alternateGrain && ((h >> 40) & 1)) angle = kPi / 2;
    Rgb c = (dark ? m_dark : m_light).At(u + ox, v + oy, angle);
    const double fu = u - j, fv = v - i;
    if (m_style.tiles) {
      // The bevel is 1.6 pixels wide on screen. Converting it separately for each direction keeps
      // it even on cells that perspective flattens.
      const double bu = 1.6 / m_map.PixelsPerU(v), bv = 1.6 / m_map.PixelsPerV(v);
      const double dl = fu / bu, dr = (1 - fu) / bu, dt = fv / bv, db = (1 - fv) / bv;
      // Light comes from the upper left: the left and far edges are brightened, the right and near
      // ones darkened, each fading over one bevel width.
      const double lit = std::min(dl, dt), shade = std::min(dr, db);
      if (lit < 1) c = Mix(c, Rgb{1, 1, 1}, 0.22 * (1 - lit));
      if (shade < 1) c = c * (1 - 0.25 * (1 - shade));
      // Darkens the outermost 0.3 bevel widths, about half a pixel, in every cell; two neighbours
      // together form a groove of about one pixel.
      if (std::min(lit, shade) < 0.3) c = c * 0.7;
    }
    // The frame's lip throws a soft shadow onto the far and left cells.
    c = c * (1 - 0.38 * (1 - Smoothstep(0, 0.22, v))) * (1 - 0.3 * (1 - Smoothstep(0, 0.16, u)));
    return c;
  }

  Rgb Frame(double u, double v) const {
    const BoardLayout& l = m_layout;
    const double sideW = SideWidth(l, v);
    // How far the point lies across each side of the frame, from 0 at the playing area to 1 at the
    // outer rim; sides it is not beyond are negative.
    const std::array<double, 4> d = {-u / sideW, (u - 8) / sideW, -v / l.top, (v - 8) / l.bottom};
    // The largest value picks the side, which gives mitred corners. With all widths 0.5, u = -0.2
    // and v = -0.4 yield 0.4 and 0.8, so the far side is taken.
    const auto side = static_cast<std::size_t>(std::max_element(d.begin(), d.end()) - d.begin());
    const double s = d[side];
    static const double kOut[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // The pattern follows the length of each side and is squeezed threefold across it.
    Rgb c = m_frame.At(side < 2 ? v : u, side < 2 ? u * 3 : v * 3, 0);
    double tilt = 0;
    // The profile from the inside out: a lip sloping to the board, a slight counter-slope, a flat
    // middle, and a rim that grows steeper towards the edge.
    if (s < 0.09) {
      tilt = -1.0;
    } else if (s < 0.17) {
      tilt = 0.35;
    } else if (s > 0.72) {
      tilt = (s - 0.72) / 0.28 * 1.3;
    }
    const double lx = -0.55, ly = -0.83;
    // Positive for the left and far sides, which face the light, negative for the other two. At
    // the outer rim this gives a factor of about 1.54 on the far side and 0.46 on the near side.
    const double facing = kOut[side][0] * lx + kOut[side][1] * ly;
    c = c * (1 + 0.5 * tilt * facing);
    if (m_style.inlay && s > 0.5 && s < 0.56) c = Mix(c, *m_style.inlay, 0.75);
    if (m_style.rivets) {
      const double mid = 0.45;
      const double pos = (side < 2 ? v : u);
      // Rivets sit on the whole board lines from 0 to 8; the test below drops those that would
      // fall into the corners beyond.
      const double nearest = std::round(pos);
      const double pxU = m_map.PixelsPerU(v), pxV = m_map.PixelsPerV(v);
      // Both distances are in pixels, so rivets stay round and equally large on a perspective
      // board.
      const double du = side < 2 ? (s - mid) * sideW * pxU : (pos - nearest) * pxU;
      const double dv = side < 2 ? (pos - nearest) * pxV : (s - mid) * (side == 2 ? l.top : l.bottom) * pxV;
      const double r = std::sqrt(du * du + dv * dv);
      const double radius = 3.2;
      if (r < radius && nearest >= 0 && nearest <= 8) {
        // Brightest on the upper left of the rivet and zero on the side turned away; the outer 0.8
        // pixels are darkened as a rim.
        const double hl = std::max(0.0, -(du * 0.55 + dv * 0.83) / radius);
        c = Mix(Hex("#8a9098"), Rgb{1, 1, 1}, hl * 0.9) * (r > radius - 0.8 ? 0.6 : 1.0);
      }
    }
    return c;
  }

  Rgb Face(double u, double t) const {
    // The front is darker than the top and grows darker still downwards, from 0.62 to 0.44. The 20
    // reads a part of the pattern far from the one on the frame's top.
    Rgb c = m_frame.At(u, 20 + t * 0.4, 0) * (0.62 - 0.18 * t);
    const double px = t * m_layout.faceDepth;
    // These two limits are in pixels: a light edge at the top and a dark line at the foot,
    // independent of the face's depth.
    if (px < 1.5) c = Mix(c, Rgb{1, 1, 1}, 0.25);
    if (m_layout.faceDepth - px < 1.2) c = c * 0.55;
    return c;
  }

  const BoardMapper& m_map;
  const BoardLayout& m_layout;
  const BoardStyle& m_style;
  Surface m_light, m_dark, m_frame;
  std::optional<Surface> m_ground;
};

QImage RenderBoardSurface(const BoardMapper& m, const BoardLayout& l, const BoardStyle& s) {
  const auto& t = m.theme();
  // The image starts uninitialised, which is fine only because the loops write every pixel,
  // uncovered ones as 0.
  QImage img(t.pictureWidth, t.pictureHeight, QImage::Format_ARGB32_Premultiplied);
  const BoardPainter painter(m, l, s);
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) row[x] = painter.Pixel(x, y);
  }
  return img;
}

// Engraved labels: a dark copy one pixel down-right under the ink.
void DrawLabels(QImage& img, const BoardLayout& l, const BoardStyle& s, bool reversed) {
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const auto draw = [&](const QRect& clip, const QString& text, QPointF centre) {
    p.save();
    // Ink outside the strip would be lost from the strips that are cut out of the reversed
    // picture.
    p.setClipRect(clip);
    const QPainterPath path = CentredText(text, l.font, centre);
    p.setBrush(s.labelShade.ToColor(0.75));
    p.drawPath(path.translated(0.9, 0.9));
    p.setBrush(s.labelInk.ToColor());
    p.drawPath(path);
    p.restore();
  };
  for (int k = 0; k < 8; ++k) {
    // For k = 2 the normal picture gets C and 6, the reversed one F and 3. Positions and strips
    // are the same for both.
    const QChar letter = QChar(reversed ? 'H' - k : 'A' + k);
    const QChar digit = QChar(reversed ? '1' + k : '8' - k);
    draw(l.fileStrip, QString(letter), l.fileCentres[static_cast<std::size_t>(k)]);
    draw(l.rankStrip, QString(digit), l.rankCentres[static_cast<std::size_t>(k)]);
  }
}

// Any pixel opaque in the picture must not be the colour a 3D board is keyed
// with, or it would turn transparent on screen.
void AvoidKeyColour(QImage& img) {
  for (int y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((row[x] & 0xFFFFFFu) == 0xFF00FFu && qAlpha(row[x]) == 255) row[x] = qRgb(254, 0, 254);
  }
}

}  // namespace

BoardPictures DrawBoardTheme(int theme) {
  const BoardTheme& t = board_view::BoardThemeAt(theme);
  const BoardMapper mapper(t);
  const BoardLayout layout = t.Is3D() ? PerspectiveLayout(theme, mapper) : FlatLayout(t);
  const BoardStyle style = StyleFor(theme);

  QImage img = Canvas(t.pictureWidth, t.pictureHeight);
  {
    // The block ends this painter before the image is reassigned below.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    DrawSceneBehind(p, style.scene, mapper, img.size());
    // The order matters: the surface covers the lower part of the backdrop, and the objects in
    // front may cast shadows on it.
    p.drawImage(0, 0, RenderBoardSurface(mapper, layout, style));
    DrawSceneInFront(p, style.scene, mapper, img.size(), layout.right);
  }
  if (t.Is3D()) {
    // Hardens the board's edges before the labels are drawn, so both orientations start from
    // identical pixels.
    ThresholdAlpha(img);
  } else {
    img = img.convertToFormat(QImage::Format_RGB32);
  }

  // Copied while still without labels; otherwise the reversed ones would be painted over the
  // normal ones.
  QImage reversed = img.copy();
  DrawLabels(img, layout, style, false);
  DrawLabels(reversed, layout, style, true);
  if (t.Is3D()) {
    // Needed a second time, since antialiased labels can leave half-transparent pixels where
    // nothing was beneath them.
    ThresholdAlpha(img);
    ThresholdAlpha(reversed);
    // Has to follow the threshold, because it only replaces pixels with full alpha and clearing
    // the alpha could still change the colours.
    AvoidKeyColour(img);
    AvoidKeyColour(reversed);
  }
  BoardPictures out;
  out.fileStrip = layout.fileStrip;
  out.rankStrip = layout.rankStrip;
  // Cut only after all corrections, so the strips match the board picture pixel for pixel around
  // the labels.
  out.reversedFiles = reversed.copy(layout.fileStrip);
  out.reversedRanks = reversed.copy(layout.rankStrip);
  // 3D boards keep their alpha channel; flat ones fill the whole picture and are stored without
  // one.
  out.board = t.Is3D() ? img.convertToFormat(QImage::Format_ARGB32) : img.convertToFormat(QImage::Format_RGB888);
  if (!t.Is3D()) {
    out.reversedFiles = out.reversedFiles.convertToFormat(QImage::Format_RGB888);
    out.reversedRanks = out.reversedRanks.convertToFormat(QImage::Format_RGB888);
  }
  return out;
}

void MakeBoards(AssetSink& sink) {
  std::vector<int> themes;
  for (int theme = 0; theme < board_view::kThemeCount; ++theme) {
    const QString base = theme == 0   ? "ImageBoard"
                         : theme == 7 ? "ImageBoardA"
                                      : QString::fromStdString(board_view::BoardPackKey(theme, ""));
    // The choice depends on the board's name alone: its two label strips are always made along
    // with it.
    if (sink.Wants(base)) themes.push_back(theme);
  }
  // Each theme is drawn entirely by one worker with its own images. Only the sink is shared, so it
  // gets calls from several threads, in no fixed order.
  ParallelFor(static_cast<int>(themes.size()), [&](int index) {
    const int theme = themes[static_cast<std::size_t>(index)];
    const BoardPictures pics = DrawBoardTheme(theme);
    if (theme == 0 || theme == 7) {
      // Themes 0 and 7 have fixed names. Theme 7 yields ImageBoardA, ImageBoardVA for the digits
      // and ImageBoardGA for the letters.
      const QString suffix = theme == 0 ? "" : "A";
      sink.Picture("ImageBoard" + suffix, pics.board);
      sink.Strip("ImageBoardV" + suffix, pics.reversedRanks);
      sink.Strip("ImageBoardG" + suffix, pics.reversedFiles);
    } else {
      sink.Picture(QString::fromStdString(board_view::BoardPackKey(theme, "")), pics.board);
      sink.Strip(QString::fromStdString(board_view::BoardPackKey(theme, "V")), pics.reversedRanks);
      sink.Strip(QString::fromStdString(board_view::BoardPackKey(theme, "G")), pics.reversedFiles);
    }
  });
}

}  // namespace quarnel::assetgen
