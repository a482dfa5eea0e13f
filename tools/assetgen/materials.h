// SPDX-License-Identifier: GPL-3.0-or-later
// Procedural surfaces: marble, wood, brushed metal, granite and a few plain
// finishes, evaluated at a point of texture space (about one unit per board
// cell). Used for boards, frames, pieces and scenery.
#pragma once

#include <cstdint>
#include <memory>

#include "art.h"
#include "noise.h"

namespace quarnel::assetgen {

enum class Finish { Marble, Wood, Metal, Granite, Plain, Sand, Cloth };

struct Material {
  Finish finish = Finish::Plain;
  Rgb a;             // main colour (marble ground, light wood, metal)
  Rgb b;             // veins, dark grain, shadows of the brushing
  Rgb c;             // clouds, flecks, second vein colour
  double scale = 1;  // feature size: larger is finer
  double gloss = 0;  // strength of the polished highlight, 0..1
  std::uint64_t seed = 1;
};

// Evaluates materials; one instance per material keeps its own noise.
class Surface {
 public:
  explicit Surface(const Material& m);
  // Colour at (x, y); `angle` turns the pattern (radians), so wood grain
  // can follow each side of a frame.
  Rgb At(double x, double y, double angle = 0) const;
  const Material& material() const { return m_material; }

 private:
  Material m_material;
  Noise m_noise;
  Noise m_detail;
};

}  // namespace quarnel::assetgen
