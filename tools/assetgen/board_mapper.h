// SPDX-License-Identifier: GPL-3.0-or-later
// Board space of a theme picture: u runs across the board and v from the
// far edge to the near edge, one unit per cell, the playing area being
// 0..8 in both. On a 3D board v follows the measured grid lines (lineY) and
// the left edge (edgeX) piece by piece, and is extended beyond the grid with
// the spacing of the outermost rows, so frames and surroundings continue the
// perspective.
#pragma once

#include <QPointF>

#include "board_view/geometry.h"

namespace quarnel::assetgen {

class BoardMapper {
 public:
  explicit BoardMapper(const board_view::BoardTheme& theme) : m_t(theme) {}

  bool Is3D() const { return m_t.Is3D(); }
  const board_view::BoardTheme& theme() const { return m_t; }

  double Y(double v) const;      // picture y of board line v
  double Left(double v) const;   // x of the playing area's left edge at v
  double Width(double v) const;  // width of the playing area at v
  double VAt(double y) const;    // inverse of Y
  double UAt(double x, double v) const { return (x - Left(v)) / (Width(v) / 8.0); }
  QPointF Map(double u, double v) const { return {Left(v) + u * Width(v) / 8.0, Y(v)}; }
  // Pixels per board unit at v, across (x) and along (y) the board.
  double PixelsPerU(double v) const { return Width(v) / 8.0; }
  double PixelsPerV(double v) const;

 private:
  double Along(const std::array<int, board_view::kGridLines>& values, double v) const;
  const board_view::BoardTheme& m_t;
};

}  // namespace quarnel::assetgen
