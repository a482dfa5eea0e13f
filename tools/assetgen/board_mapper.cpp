// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_mapper.h"

#include <algorithm>
#include <cmath>

namespace quarnel::assetgen {

// Piecewise linear between grid lines; outside the grid the first (last)
// row's step is continued, shrunk (grown) by the ratio of the two outermost
// rows so that the perspective keeps converging.
double BoardMapper::Along(const std::array<int, board_view::kGridLines>& a, double v) const {
  const auto& ly = m_t.lineY;
  if (v < 0) {
    // The cast avoids integer division. With lines at 100, 110 and 122, q is 10/12, so v = -1
    // lands at about 91.7 instead of 90. Neighbouring lines must differ, or this divides by zero.
    const double q = static_cast<double>(ly[1] - ly[0]) / (ly[2] - ly[1]);
    return a[0] + v * (a[1] - a[0]) * q;
  }
  if (v > 8) {
    const double q = static_cast<double>(ly[8] - ly[7]) / (ly[7] - ly[6]);
    return a[8] + (v - 8) * (a[8] - a[7]) * q;
  }
  // The cap lets v = 8 use the last segment with f = 1, which gives a[8] without reading past the
  // array.
  const int i = std::min(static_cast<int>(v), 7);
  const double f = v - i;
  return a[static_cast<std::size_t>(i)] + f * (a[static_cast<std::size_t>(i) + 1] - a[static_cast<std::size_t>(i)]);
}

double BoardMapper::Y(double v) const {
  if (!m_t.Is3D()) return m_t.originY + v * m_t.cellSize;
  return Along(m_t.lineY, v);
}

double BoardMapper::Left(double v) const {
  if (!m_t.Is3D()) return m_t.originX;
  return Along(m_t.edgeX, v);
}

double BoardMapper::Width(double v) const {
  if (!m_t.Is3D()) return 8.0 * m_t.cellSize;
  // The board widens equally on both sides: with originX 100, a left edge at 80 and a far edge of
  // 300 the width is 340.
  return 2.0 * (m_t.originX - Left(v)) + m_t.farEdgeWidth;
}

double BoardMapper::VAt(double y) const {
  if (!m_t.Is3D()) return (y - m_t.originY) / m_t.cellSize;
  const auto& ly = m_t.lineY;
  if (y < ly[0]) {
    // Uses the same ratio as Along, so that VAt undoes Y outside the grid too; change both
    // together.
    const double q = static_cast<double>(ly[1] - ly[0]) / (ly[2] - ly[1]);
    return (y - ly[0]) / ((ly[1] - ly[0]) * q);
  }
  if (y > ly[8]) {
    const double q = static_cast<double>(ly[8] - ly[7]) / (ly[7] - ly[6]);
    return 8 + (y - ly[8]) / ((ly[8] - ly[7]) * q);
  }
  int i = 0;
  while (i < 7 && y > ly[static_cast<std::size_t>(i) + 1]) ++i;
  return i + (y - ly[static_cast<std::size_t>(i)]) /
                 (ly[static_cast<std::size_t>(i) + 1] - ly[static_cast<std::size_t>(i)]);
}

double BoardMapper::PixelsPerV(double v) const {
  const double h = 0.01;
  // A central difference; at a grid line it averages the slopes of the two rows that meet there.
  return (Y(v + h) - Y(v - h)) / (2 * h);
}

}  // namespace quarnel::assetgen
