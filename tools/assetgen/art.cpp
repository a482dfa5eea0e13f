// SPDX-License-Identifier: GPL-3.0-or-later
#include "art.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace quarnel::assetgen {

namespace {
// Supplies the colour, threading, blur, font and text steps that the asset painters share. Colours
// are computed as doubles and only rounded and clamped to 0..255 on conversion, so sums in between
// may leave 0..1. Blurred repeats BoxPass to get a soft blur, and DrawSoftShadow runs it over a
// recoloured copy of a shape. The images stay in premultiplied ARGB until ThresholdAlpha turns
// them into straight ARGB with hard edges.
int Channel(double v) { return std::clamp(static_cast<int>(std::lround(v * 255.0)), 0, 255); }
}  // namespace

QColor Rgb::ToColor(double alpha) const { return QColor(Channel(r), Channel(g), Channel(b), Channel(alpha)); }

QRgb Rgb::ToRgb() const { return qRgb(Channel(r), Channel(g), Channel(b)); }

Rgb Hex(const char* hex) {
  const QColor c(hex);
  return {c.redF(), c.greenF(), c.blueF()};
}

Rgb Mix(const Rgb& a, const Rgb& b, double t) { return a + (b - a) * t; }

void ParallelFor(int count, const std::function<void(int)>& body, int workers) {
  if (workers <= 0) workers = static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0, so at least one thread is used. The number is also cut to
  // the item count: 3 items on 8 cores start 3 threads.
  workers = std::max(1, std::min(count, workers));
  // Workers draw indices from this shared counter, so a slow item does not hold up the rest. An
  // exception leaving body on a worker thread would end the program.
  std::atomic<int> next{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      for (int i = next++; i < count; i = next++) body(i);
    });
  for (auto& t : threads) t.join();
}

QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

namespace {

// One horizontal and one vertical box pass over premultiplied ARGB.
void BoxPass(QImage& img, int radius) {
  const int w = img.width(), h = img.height();
  std::vector<int> acc(4);
  // Holds a copy of the line being blurred, because set overwrites pixels that the sliding window
  // still has to subtract later.
  std::vector<QRgb> line(static_cast<std::size_t>(std::max(w, h)));
  const auto blurLine = [&](auto get, auto set, int n) {
    for (int i = 0; i < n; ++i) line[static_cast<std::size_t>(i)] = get(i);
    int a = 0, r = 0, g = 0, b = 0;
    const int win = 2 * radius + 1;
    // Positions beyond the ends repeat the edge pixel. With radius 1 the first window sums pixels
    // 0, 0 and 1; after that each step adds one pixel and drops one, whatever the radius.
    for (int i = -radius; i <= radius; ++i) {
      const QRgb c = line[static_cast<std::size_t>(std::clamp(i, 0, n - 1))];
      a += qAlpha(c), r += qRed(c), g += qGreen(c), b += qBlue(c);
    }
    for (int i = 0; i < n; ++i) {
      set(i, qRgba(r / win, g / win, b / win, a / win));
      const QRgb out = line[static_cast<std::size_t>(std::clamp(i - radius, 0, n - 1))];
      const QRgb in = line[static_cast<std::size_t>(std::clamp(i + radius + 1, 0, n - 1))];
      a += qAlpha(in) - qAlpha(out), r += qRed(in) - qRed(out), g += qGreen(in) - qGreen(out),
          b += qBlue(in) - qBlue(out);
    }
  };
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    blurLine([row](int i) { return row[i]; }, [row](int i, QRgb c) { row[i] = c; }, w);
  }
  for (int x = 0; x < w; ++x) {
    blurLine([&img, x](int i) { return reinterpret_cast<const QRgb*>(img.constScanLine(i))[x]; },
             [&img, x](int i, QRgb c) { reinterpret_cast<QRgb*>(img.scanLine(i))[x] = c; }, h);
  }
}

}  // namespace

QImage Blurred(const QImage& image, int radius) {
  QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (radius <= 0) return img;
  // A radius of 6 gives r = 3, a window of 7 pixels and, over three passes, a reach of 9. A radius
  // of 1 would halve to 0, hence the minimum.
  const int r = std::max(1, radius / 2);
  for (int i = 0; i < 3; ++i) BoxPass(img, r);
  return img;
}

void DrawSoftShadow(QPainter& p, const QImage& shape, QPointF offset, int radius, double opacity,
                    const QColor& colour) {
  QImage shadow = Canvas(shape.width(), shape.height());
  {
    QPainter sp(&shadow);
    sp.drawImage(0, 0, shape);
    // SourceIn keeps the shape's alpha and replaces its colour. The painter has to end with this
    // block, before the blur reassigns the image.
    sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    sp.fillRect(shadow.rect(), colour);
  }
  shadow = Blurred(shadow, radius);
  p.save();
  p.setOpacity(p.opacity() * opacity);
  p.drawImage(offset, shadow);
  p.restore();
}

namespace {
QFont MakeFont(const QString& family, double pixelSize, bool bold) {
  QFont f(family);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}
}  // namespace

QFont ComicFont(double pixelSize, bool bold) {
  QFont f = MakeFont("Comic Neue", pixelSize, bold);
  f.setFamilies({"Comic Neue", "DejaVu Sans"});
  return f;
}

QFont SansFont(double pixelSize, bool bold) { return MakeFont("Liberation Sans", pixelSize, bold); }

QFont SerifFont(double pixelSize, bool bold) { return MakeFont("Liberation Serif", pixelSize, bold); }

QPainterPath CentredText(const QString& text, const QFont& font, QPointF centre) {
  QPainterPath path;
  path.addText(0, 0, font, text);
  const QRectF box = path.boundingRect();
  path.translate(centre - box.center());
  return path;
}

void ThresholdAlpha(QImage& image) {
  // Straight alpha is needed before alpha is forced to 255: a premultiplied red of 64 at alpha 128
  // stands for about 128 and would otherwise come out half as bright.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      row[x] = qAlpha(row[x]) >= 128 ? (row[x] | 0xFF000000u) : 0u;
    }
  }
}

}  // namespace quarnel::assetgen
