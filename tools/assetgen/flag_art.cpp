// SPDX-License-Identifier: GPL-3.0-or-later
#include "flag_art.h"

#include <QDir>
#include <QPainter>

#include "countries/countries.h"

namespace quarnel::assetgen {

namespace {

// The box of the flag inside its canvas: 14 x 10, one transparent row above
// and below.
const QRect kBox(0, 1, kFlagWidth, kFlagHeight - 2);
const QColor kOutline(60, 60, 70);
const QColor kGrey(160, 160, 160);

QImage Canvas() {
  QImage out(kFlagWidth, kFlagHeight, QImage::Format_ARGB32);
  out.fill(Qt::transparent);
  return out;
}

// Draws `inside` (already of the inner size) framed by the outline.
QImage Framed(const QImage& inside) {
  QImage out = Canvas();
  QPainter p(&out);
  p.fillRect(kBox, kOutline);
  p.drawImage(kBox.topLeft() + QPoint(1, 1), inside);
  p.end();
  return out;
}

QSize InnerSize() { return kBox.size() - QSize(2, 2); }

}  // namespace

QImage GreyFlagPicture() {
  QImage inside(InnerSize(), QImage::Format_ARGB32);
  inside.fill(kGrey);
  return Framed(inside);
}

QImage CountryFlagPicture(const QString& folder, const std::string& iso) {
  if (iso.empty()) return GreyFlagPicture();
  // Only the package's own names: two lower-case letters.
  if (iso.size() != 2 || iso[0] < 'a' || iso[0] > 'z' || iso[1] < 'a' || iso[1] > 'z') return GreyFlagPicture();
  QImage source(QDir(folder).filePath(QString::fromLatin1(iso.data(), 2) + QStringLiteral(".png")));
  if (source.isNull() || source.width() < 4 || source.height() < 4) return GreyFlagPicture();
  source = source.convertToFormat(QImage::Format_ARGB32);
  // The package's pictures carry a one-pixel light rim; ours is the outline.
  const QImage field = source.copy(source.rect().adjusted(1, 1, -1, -1));
  QImage inside = field.scaled(InnerSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Flags are opaque: a translucent pixel of the package would let the
  // list's background through the outline's inside.
  for (int y = 0; y < inside.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(inside.scanLine(y));
    for (int x = 0; x < inside.width(); ++x) line[x] = qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
  }
  return Framed(inside);
}

QString FlagStripName(int continent) { return QStringLiteral("Flags%1").arg(continent); }

QImage FlagStrip(const QString& folder, int continent) {
  const auto list = countries::Continent(continent);
  QImage strip(kFlagWidth, kFlagHeight * static_cast<int>(list.size()), QImage::Format_ARGB32);
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  for (std::size_t i = 0; i < list.size(); ++i)
    p.drawImage(0, kFlagHeight * static_cast<int>(i), CountryFlagPicture(folder, list[i].iso));
  p.end();
  return strip;
}

}  // namespace quarnel::assetgen
