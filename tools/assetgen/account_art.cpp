// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the club account windows: the silhouettes that stand in for a
// member without a photo, the small pictures beside the fourteen fields of
// personal information, and the animated star of the account's state.
//
// The field pictures are plain glyphs of our own: a person, a note, a
// handset, an envelope, a globe, and for the messengers and networks one
// speech bubble in one colour holding the field's initials, so none of them
// imitates anybody's mark.
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "art.h"
#include "families.h"
#include "sink.h"

namespace quarnel::assetgen {

namespace {

constexpr int kPhotoW = 200, kPhotoH = 250;
constexpr int kGlyph = 24;

// A head and shoulders in one dark tone on a soft background: blue-grey for
// a man, rose for a woman, so the two are told apart at a glance.
QImage Silhouette(bool female) {
  QImage img(kPhotoW, kPhotoH, QImage::Format_ARGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient back(0, 0, 0, kPhotoH);
  back.setColorAt(0, female ? QColor(246, 222, 228) : QColor(218, 228, 242));
  back.setColorAt(1, female ? QColor(226, 188, 200) : QColor(184, 198, 222));
  p.fillRect(img.rect(), back);
  const QColor figure = female ? QColor(120, 70, 90) : QColor(70, 84, 110);
  p.setPen(Qt::NoPen);
  p.setBrush(figure);
  // Shoulders and chest.
  QPainterPath body;
  body.moveTo(18, kPhotoH);
  body.cubicTo(18, 188, 52, 168, 100, 168);
  body.cubicTo(148, 168, 182, 188, 182, kPhotoH);
  body.closeSubpath();
  p.drawPath(body);
  // Neck.
  p.drawRect(QRectF(86, 140, 28, 34));
  if (female) {
    // Long hair falling to the shoulders behind the head.
    QPainterPath hair;
    hair.moveTo(52, 176);
    hair.cubicTo(40, 120, 46, 42, 100, 40);
    hair.cubicTo(154, 42, 160, 120, 148, 176);
    hair.cubicTo(130, 184, 70, 184, 52, 176);
    p.drawPath(hair);
  }
  p.drawEllipse(female ? QRectF(64, 52, 72, 94) : QRectF(62, 46, 76, 100));
  p.end();
  return img;
}

QImage Glyph(const std::function<void(QPainter&)>& draw) {
  QImage img = Canvas(kGlyph, kGlyph);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p);
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

const QColor kInk(50, 70, 110);
const QColor kFill(120, 160, 215);

void Person(QPainter& p, bool tag) {
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(kFill);
  p.drawEllipse(QRectF(8, 2.5, 8, 8.5));
  QPainterPath body;
  body.moveTo(3.5, 22);
  body.cubicTo(3.5, 14, 8, 12, 12, 12);
  body.cubicTo(16, 12, 20.5, 14, 20.5, 22);
  body.closeSubpath();
  p.drawPath(body);
  if (tag) {
    // A name card in front: the family name.
    p.setBrush(QColor(250, 245, 225));
    p.drawRoundedRect(QRectF(11, 15, 12, 7.5), 1.5, 1.5);
    p.setPen(QPen(kInk, 1));
    p.drawLine(QPointF(13.5, 18), QPointF(20.5, 18));
    p.drawLine(QPointF(13.5, 20.3), QPointF(18.5, 20.3));
  }
}

void Note(QPainter& p) {
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(QColor(250, 245, 225));
  p.drawRoundedRect(QRectF(4, 2.5, 16, 19), 2, 2);
  p.setPen(QPen(kInk, 1.3));
  p.drawPoint(QPointF(12, 7));
  p.drawLine(QPointF(12, 10), QPointF(12, 17.5));
  p.drawLine(QPointF(10, 17.5), QPointF(14, 17.5));
}

void Handset(QPainter& p) {
  QPainterPath h;
  h.moveTo(5, 4);
  h.lineTo(9, 3);
  h.lineTo(11, 8.5);
  h.lineTo(8.5, 10.5);
  h.cubicTo(10, 13.5, 11.5, 15, 14, 16);
  h.lineTo(16, 13.5);
  h.lineTo(21, 15.5);
  h.lineTo(20, 20);
  h.cubicTo(11, 21, 3, 13, 5, 4);
  h.closeSubpath();
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(QColor(90, 170, 110));
  p.drawPath(h);
}

void Envelope(QPainter& p) {
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(QColor(250, 245, 225));
  const QRectF r(2.5, 5.5, 19, 13);
  p.drawRect(r);
  p.drawPolyline(QPolygonF({r.topLeft(), QPointF(12, 13), r.topRight()}));
}

void Globe(QPainter& p) {
  const QRectF r(2.5, 2.5, 19, 19);
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(QColor(150, 200, 235));
  p.drawEllipse(r);
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(8, 2.5, 8, 19));
  p.drawLine(QPointF(2.5, 12), QPointF(21.5, 12));
  p.drawLine(QPointF(12, 2.5), QPointF(12, 21.5));
  p.drawLine(QPointF(4.5, 7), QPointF(19.5, 7));
  p.drawLine(QPointF(4.5, 17), QPointF(19.5, 17));
}

// One speech bubble for every messenger and network, with initials.
void Bubble(QPainter& p, const QString& initials) {
  QPainterPath b;
  b.addRoundedRect(QRectF(1.5, 2, 21, 15.5), 5, 5);
  QPainterPath tail;
  tail.moveTo(6, 16);
  tail.lineTo(5, 22.5);
  tail.lineTo(11.5, 16.5);
  tail.closeSubpath();
  p.setPen(QPen(QColor(40, 90, 80), 1.1));
  p.setBrush(QColor(80, 160, 140));
  p.drawPath(b.united(tail));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const double size = initials.size() > 1 ? 9.5 : 12;
  p.drawPath(CentredText(initials, SansFont(size, true), QPointF(12, 9.8)));
}

// A five-pointed star in `colour` turning and pulsing over `frames` frames.
void Star(QPainter& p, int frame, int frames, const QColor& colour) {
  const double phase = 2 * kPi * frame / frames;
  const double turn = phase / 5;  // one fifth of a turn per cycle looks the same at both ends
  const double outer = 13.5 + 1.5 * std::sin(phase);
  const double inner = outer * 0.45;
  const QPointF c(16, 16.5);
  QPolygonF star;
  for (int i = 0; i < 10; ++i) {
    const double a = -kPi / 2 + turn + i * kPi / 5;
    const double r = i % 2 == 0 ? outer : inner;
    star << c + QPointF(r * std::cos(a), r * std::sin(a));
  }
  QRadialGradient shine(c - QPointF(3, 4), outer * 1.3);
  shine.setColorAt(0, colour.lighter(170));
  shine.setColorAt(0.5, colour);
  shine.setColorAt(1, colour.darker(140));
  p.setPen(QPen(colour.darker(200), 1));
  p.setBrush(shine);
  p.drawPolygon(star);
  // A glint that runs round with the turn.
  const double g = phase + kPi / 4;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, static_cast<int>(120 + 100 * std::sin(phase))));
  p.drawEllipse(c + QPointF(4 * std::cos(g), 4 * std::sin(g)), 1.8, 1.8);
}

}  // namespace

void MakeAccountArt(AssetSink& sink) {
  if (sink.Wants("SilhouetteMale")) sink.Picture("SilhouetteMale", Silhouette(false));
  if (sink.Wants("SilhouetteFemale")) sink.Picture("SilhouetteFemale", Silhouette(true));
  const std::pair<const char*, std::function<void(QPainter&)>> glyphs[] = {
      {"InfoName1", [](QPainter& p) { Person(p, false); }},
      {"InfoName2", [](QPainter& p) { Person(p, true); }},
      {"InfoAbout", Note},
      {"InfoTelephone", Handset},
      {"InfoEMailO", Envelope},
      {"InfoWebSite", Globe},
      {"InfoSkype", [](QPainter& p) { Bubble(p, "S"); }},
      {"InfoOK", [](QPainter& p) { Bubble(p, "OK"); }},
      {"InfoVK", [](QPainter& p) { Bubble(p, "VK"); }},
      {"InfoTelegram", [](QPainter& p) { Bubble(p, "Tg"); }},
      {"InfoFaceBook", [](QPainter& p) { Bubble(p, "Fb"); }},
      {"InfoTwitter", [](QPainter& p) { Bubble(p, "Tw"); }},
      {"InfoInstagramm", [](QPainter& p) { Bubble(p, "In"); }},
      {"InfoYouTube", [](QPainter& p) { Bubble(p, "Yt"); }},
  };
  for (const auto& [name, draw] : glyphs) {
    if (sink.Wants(name)) sink.Picture(name, Glyph(draw));
  }
  const std::pair<const char*, QColor> stars[] = {{"AccountStarRed", QColor(220, 40, 30)},
                                                  {"AccountStarYellow", QColor(240, 200, 30)},
                                                  {"AccountStarGreen", QColor(40, 190, 60)}};
  constexpr int kFrames = 12;
  for (const auto& [name, colour] : stars) {
    const QColor c = colour;
    if (sink.Wants(name)) {
      sink.Anim(name, Animate(32, 32, kFrames, 90, [c](QPainter& p, int f) { Star(p, f, kFrames, c); }));
    }
  }
}

}  // namespace quarnel::assetgen
