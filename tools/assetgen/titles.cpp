// SPDX-License-Identifier: GPL-3.0-or-later
// The title pictures: the program's name in large bevelled capitals with
// "English draughts" in the language of the picture beside it, on a
// transparent ground with a soft shadow. Variant G is green (the menu of the
// blue-green scheme, and every game screen, where the program recolours
// it); variant Y is gold on red for the menu of the red-yellow scheme.
#include <QLinearGradient>
#include <QPainterPath>

#include "art.h"
#include "families.h"
#include "piece_art.h"
#include "sink.h"

namespace quarnel::assetgen {

namespace {

struct TitleColours {
  QColor top, bottom, outline, subtitle, subtitleOutline;
};

QImage Title(const QString& subtitle, bool yellow) {
  const TitleColours c = yellow ? TitleColours{QColor(255, 240, 120), QColor(230, 140, 20), QColor(130, 20, 10),
                                               QColor(255, 220, 140), QColor(120, 30, 10)}
                                : TitleColours{QColor(170, 255, 170), QColor(20, 140, 50), QColor(10, 60, 20),
                                               QColor(220, 255, 220), QColor(10, 70, 30)};
  QImage shape = Canvas(600, 60);
  {
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing);
    // Name.
    QFont nameFont = SerifFont(50, true);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    QPainterPath name;
    name.addText(0, 0, nameFont, "QUARNEL");
    const QRectF nb = name.boundingRect();
    name.translate(QPointF(150, 31) - nb.center());
    QLinearGradient fill(0, name.boundingRect().top(), 0, name.boundingRect().bottom());
    fill.setColorAt(0, c.top);
    fill.setColorAt(0.55, c.bottom);
    fill.setColorAt(1, c.bottom.darker(130));
    p.setPen(QPen(c.outline, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(name);
    p.setPen(QPen(QColor(255, 255, 255, 130), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(name.translated(-0.8, -0.8));
    // A small crowned piece between name and subtitle.
    DrawPiece(p, QRectF(288, 14, 36, 30), yellow ? kRedPiece : kIvoryPiece, true, true);
    // Subtitle: shrink until it fits the room right of the piece.
    double px = 30;
    QPainterPath sub;
    do {
      sub = QPainterPath();
      sub.addText(0, 0, ComicFont(px, true), subtitle);
      px -= 1;
    } while (sub.boundingRect().width() > 262 && px > 10);
    sub.translate(QPointF(464, 31) - sub.boundingRect().center());
    p.setPen(QPen(c.subtitleOutline, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c.subtitle);
    p.drawPath(sub);
  }
  QImage img = Canvas(600, 60);
  QPainter p(&img);
  DrawSoftShadow(p, shape, QPointF(2, 3), 5, 0.6);
  p.drawImage(0, 0, shape);
  p.end();
  return img.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

void MakeTitles(AssetSink& sink) {
  const struct {
    const char* code;
    const char* subtitle;
  } languages[] = {
      {"Eng", "English draughts"}, {"Rus", "Английские шашки"}, {"Deu", "Englische Dame"}, {"Fra", "Dames anglaises"}};
  for (const auto& l : languages)
    for (const bool yellow : {false, true}) {
      const QString name = QString("Title%1%2").arg(l.code).arg(yellow ? "Y" : "G");
      if (sink.Wants(name)) sink.Picture(name, Title(QString::fromUtf8(l.subtitle), yellow));
    }
}

}  // namespace quarnel::assetgen
