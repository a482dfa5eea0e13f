// SPDX-License-Identifier: GPL-3.0-or-later
// Drawings used by more than one asset family.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRectF>

namespace quarnel::assetgen {

// A radial glow fading from `colour` at the centre to nothing at radius r.
void DrawGlow(QPainter& p, QPointF c, double r, QColor colour);
// A toothed wheel turned by `angle` radians.
void DrawGear(QPainter& p, QPointF c, double r, int teeth, double angle, const QColor& colour);
// A golden cup filling `box`; with `shine` a glint crosses it as `frame`
// goes from 1 to frames - 1.
void DrawCup(QPainter& p, QRectF box, int frame, int frames, bool shine);

}  // namespace quarnel::assetgen
