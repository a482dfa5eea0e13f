// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a draughts piece, shared by the piece sets, the splash sprites,
// the logo and the scenery.
#pragma once

#include <QPainter>
#include <QRectF>

#include "art.h"

namespace quarnel::assetgen {

struct PieceColours {
  Rgb base, dark, light;
  Rgb crown = Hex("#f2c232");
  Rgb crownEdge = Hex("#7a5208");
};

extern const PieceColours kRedPiece, kIvoryPiece, kBluePiece, kVioletPiece, kYellowPiece;

// A disc seen from above at an angle: top ellipse, a band of side below it
// and the grooved rim of a draughts man; a crown on the face for a king.
// `box` is the area the whole piece fills.
void DrawPiece(QPainter& p, const QRectF& box, const PieceColours& c, bool king, bool glossy);

}  // namespace quarnel::assetgen
