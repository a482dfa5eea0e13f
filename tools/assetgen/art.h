// SPDX-License-Identifier: GPL-3.0-or-later
// Small drawing helpers shared by every asset family: a floating-point
// colour, fonts of the program, a parallel loop, blurs and soft shadows.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <functional>
#include <numbers>

namespace quarnel::assetgen {

inline constexpr double kPi = std::numbers::pi;

// A colour with channels 0..1; arithmetic is channel-wise.
struct Rgb {
  double r = 0, g = 0, b = 0;
  Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
  Rgb operator-(const Rgb& o) const { return {r - o.r, g - o.g, b - o.b}; }
  Rgb operator*(double k) const { return {r * k, g * k, b * k}; }
  Rgb operator*(const Rgb& o) const { return {r * o.r, g * o.g, b * o.b}; }
  double Luma() const { return 0.299 * r + 0.587 * g + 0.114 * b; }
  QColor ToColor(double alpha = 1.0) const;
  QRgb ToRgb() const;
};

Rgb Hex(const char* hex);  // "#rrggbb"
Rgb Mix(const Rgb& a, const Rgb& b, double t);

// Runs body(i) for i in [0, count) on `workers` threads (all cores when 0);
// each index exactly once.
void ParallelFor(int count, const std::function<void(int)>& body, int workers = 0);

// A transparent picture ready for QPainter with antialiasing.
QImage Canvas(int width, int height);

// Gaussian-like blur (three box passes) of all four channels.
QImage Blurred(const QImage& image, int radius);

// A soft shadow of the opaque parts of `shape`: its alpha blurred, tinted
// `colour` at `opacity`, drawn at `offset` under the shape.
void DrawSoftShadow(QPainter& p, const QImage& shape, QPointF offset, int radius, double opacity,
                    const QColor& colour = Qt::black);

// The program's fonts: Comic Neue stands in for "Comic Sans MS" (it has no
// Cyrillic; Russian text falls back to DejaVu Sans), Liberation Sans for
// "Arial", Liberation Serif for decorative capitals.
QFont ComicFont(double pixelSize, bool bold = false);
QFont SansFont(double pixelSize, bool bold = false);
QFont SerifFont(double pixelSize, bool bold = false);

// A text outline whose tight bounding box is centred on `centre`.
QPainterPath CentredText(const QString& text, const QFont& font, QPointF centre);

// Sets alpha to 0 or 255 (at half coverage); pixels left transparent are
// cleared to black so that no stray colour survives in the file.
void ThresholdAlpha(QImage& image);

}  // namespace quarnel::assetgen
