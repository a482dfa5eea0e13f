// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace quarnel::board_view {

namespace {

// Measured sizes are looked for between these pixel sizes.
constexpr int kSmallestPixels = 1;
constexpr int kLargestPixels = 512;
// The pixel size the cell's share of the em is measured at.
constexpr int kProbePixels = 100;
// Sums of metrics that are whole numbers apart from binary fractions.
constexpr double kRoundingSlack = 1.0 / 64;

QFont BaseFont(FontFace face, bool bold, bool italic, int charset) {
  QFont font;
  font.setFamilies(CharsetFamilies(face, charset));
  font.setBold(bold);
  font.setItalic(italic);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

int CellAt(QFont font, int pixels) {
  font.setPixelSize(pixels);
  return CellHeight(font);
}

}  // namespace

QStringList FontFamilies(FontFace face) {
  switch (face) {
    case FontFace::Comic:
      return {"Comic Neue", "DejaVu Sans", "Liberation Sans"};
    case FontFace::Arial:
      return {"Liberation Sans", "DejaVu Sans"};
    case FontFace::Courier:
      return {"Liberation Mono", "DejaVu Sans Mono"};
  }
  return {"DejaVu Sans"};
}

QStringList CharsetFamilies(FontFace face, int charset) {
  const QFontDatabase::WritingSystem script =
      charset == kCyrillicCharset ? QFontDatabase::Cyrillic : QFontDatabase::Latin;
  QStringList families = FontFamilies(face);
  std::stable_partition(families.begin(), families.end(), [script](const QString& family) {
    return QFontDatabase::writingSystems(family).contains(script);
  });
  return families;
}

FontFace FaceForName(const QString& windowsName) {
  if (windowsName.startsWith("Comic", Qt::CaseInsensitive)) return FontFace::Comic;
  if (windowsName.startsWith("Courier", Qt::CaseInsensitive)) return FontFace::Courier;
  return FontFace::Arial;
}

int CellHeight(const QFont& font) {
  // Text layout stacks lines by the unrounded ascent and descent, so the
  // room a line takes is their sum rounded up.
  const QFontMetricsF metrics(font);
  return static_cast<int>(std::ceil(metrics.ascent() + metrics.descent() - kRoundingSlack));
}

QFont FontByHeight(FontFace face, int cellHeight, bool bold, bool italic, int charset) {
  QFont font = BaseFont(face, bold, italic, charset);
  cellHeight = std::max(cellHeight, 1);
  // Font metrics need the running application's font database; without one
  // nothing is drawn either, and the height stands in for the size.
  if (QGuiApplication::instance() == nullptr) {
    font.setPixelSize(cellHeight);
    return font;
  }
  // First guess from the cell's share of the em, then the largest pixel size
  // whose cell still fits: the cell grows in uneven steps as the metrics
  // are rounded.
  QFont probe = font;
  probe.setPixelSize(kProbePixels);
  const QFontMetricsF metrics(probe);
  const double share = (metrics.ascent() + metrics.descent()) / kProbePixels;
  int pixels =
      std::clamp(static_cast<int>(std::lround(cellHeight / std::max(share, 0.1))), kSmallestPixels, kLargestPixels);
  while (pixels > kSmallestPixels && CellAt(font, pixels) > cellHeight) --pixels;
  while (pixels < kLargestPixels && CellAt(font, pixels + 1) <= cellHeight) ++pixels;
  font.setPixelSize(pixels);
  return font;
}

QFont FontBySize(FontFace face, int points, bool bold, bool italic, int charset) {
  QFont font = BaseFont(face, bold, italic, charset);
  font.setPixelSize(std::max(PointsToPixels(points), 1));
  return font;
}

}  // namespace quarnel::board_view
