// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/scene_pictures.h"

namespace quarnel::board_view {

// Works on unpremultiplied pixels so that half-transparent edges keep
// their true colour.
void RecolorPicture(QImage& picture, Recolor operation) {
  if (picture.isNull()) return;
  if (picture.format() != QImage::Format_ARGB32) picture = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb c = line[x];
      line[x] = operation == Recolor::GreenToBlue ? qRgba(qRed(c), qGreen(c), qGreen(c), qAlpha(c))
                                                  : qRgba(qGreen(c), qRed(c), qBlue(c), qAlpha(c));
    }
  }
}

}  // namespace quarnel::board_view
