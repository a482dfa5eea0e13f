// SPDX-License-Identifier: GPL-3.0-or-later
#include "materials.h"

#include <cmath>

namespace quarnel::assetgen {

// Turns a point of texture space into a colour, using two noise fields and the material's colours.
// The second field's seed is derived from the first, 1 giving 7932, so that fine detail doesn't
// repeat the large pattern. At turns the point, scales it and then lets the finish mix the
// colours.
Surface::Surface(const Material& m) : m_material(m), m_noise(m.seed), m_detail(m.seed * 7919 + 13) {}

Rgb Surface::At(double x, double y, double angle) const {
  const Material& m = m_material;
  // Turning comes before scaling. A quarter turn maps (x, y) to (-y, x), so wood bands that ran
  // along x run along y.
  if (angle != 0) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double rx = c * x - s * y, ry = s * x + c * y;
    x = rx;
    y = ry;
  }
  x *= m.scale;
  y *= m.scale;
  switch (m.finish) {
    case Finish::Marble: {
      const double cloud = m_noise.Fbm(x * 0.9, y * 0.9, 4);
      const double turb = m_noise.Turbulence(x * 0.7 + 3.1, y * 0.7 - 1.7, 5);
      const double t = std::sin((x * 1.3 + y * 0.8) + 6.0 * turb);
      // The high power keeps only the places where the sine is near zero: 0 gives 1, while 0.5
      // gives about 0.002. The power of 22 below makes still thinner veins.
      const double vein = std::pow(1.0 - std::fabs(t), 9.0);
      const double turb2 = m_detail.Turbulence(x * 1.4, y * 1.4, 4);
      const double t2 = std::sin((x * 0.7 - y * 1.9) * 1.7 + 8.0 * turb2);
      const double fine = std::pow(1.0 - std::fabs(t2), 22.0);
      Rgb col = Mix(m.a, m.c, Clamp01(0.5 + 1.3 * cloud));
      col = Mix(col, m.b, Clamp01(vein * 0.9));
      col = Mix(col, m.b, Clamp01(fine * 0.55));
      return col;
    }
    case Finish::Wood: {
      const double warp = m_noise.Fbm(x * 0.25, y * 1.8, 3);
      const double ring = y * 4.0 + warp * 3.0 + m_noise.At(x * 0.12, y * 0.4) * 2.0;
      const double f = ring - std::floor(ring);
      // The band is 0 at both ends of the ring, so there is no hard edge where f wraps from 1 to
      // 0.
      const double band = Smoothstep(0.0, 0.75, f) * (1.0 - Smoothstep(0.75, 1.0, f));
      const double pores = 0.5 + 0.5 * m_detail.At(x * 1.5, y * 45.0);
      const double streak = 0.5 + 0.5 * m_detail.Fbm(x * 0.6, y * 14.0, 3);
      Rgb col = Mix(m.a, m.b, Clamp01(0.55 * band + 0.35 * streak * streak));
      col = col * (0.9 + 0.14 * pores);
      return col;
    }
    case Finish::Metal: {
      // Noise that changes 150 times faster in y than in x comes out as long scratches along x.
      const double brush = m_detail.Fbm(x * 0.4, y * 60.0, 3);
      const double wave = m_noise.Fbm(x * 0.8, y * 0.8, 3);
      Rgb col = Mix(m.a, m.b, Clamp01(0.45 + 0.6 * wave));
      col = col * (0.92 + 0.22 * brush);
      const double pit = m_noise.At(x * 25, y * 25);
      return col * (pit > 0.55 ? 0.9 : 1.0);
    }
    case Finish::Granite: {
      const double big = m_noise.Fbm(x * 1.1, y * 1.1, 4);
      Rgb col = Mix(m.a, m.b, Clamp01(0.5 + big));
      const double fleck = m_detail.At(x * 16, y * 16);
      const double fleck2 = m_detail.At(x * 23 + 5, y * 23 - 3);
      if (fleck > 0.32) col = Mix(col, m.c, 0.7);
      // This test is separate from the one above, so a spot can be both flecked and darkened.
      if (fleck2 < -0.38) col = col * 0.6;
      return col * (0.95 + 0.1 * m_detail.At(x * 40, y * 40));
    }
    case Finish::Sand: {
      const double dune = m_noise.Fbm(x * 0.5, y * 1.5, 3);
      Rgb col = Mix(m.a, m.b, Clamp01(0.5 + dune));
      const double grain = m_detail.At(x * 60, y * 60);
      return col * (0.93 + 0.12 * grain);
    }
    case Finish::Cloth: {
      const double weave = 0.5 + 0.25 * (std::sin(x * 60) + std::sin(y * 60));
      const double fold = m_noise.Fbm(x * 0.6, y * 0.6, 3);
      return Mix(m.a, m.b, Clamp01(0.4 + fold)) * (0.92 + 0.1 * weave);
    }
    case Finish::Plain:
    default: {
      const double n = m_noise.Fbm(x * 0.8, y * 0.8, 3);
      return Mix(m.a, m.b, Clamp01(0.5 + n * 0.8));
    }
  }
}

}  // namespace quarnel::assetgen
