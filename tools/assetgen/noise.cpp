// SPDX-License-Identifier: GPL-3.0-or-later
#include "noise.h"

#include <cmath>
#include <numeric>

namespace quarnel::assetgen {

// Seeded random numbers feed the noise: the constructor shuffles a permutation table with draws
// from a local generator, and both At overloads hash cell corners through that table. Fbm and
// Turbulence then stack scaled calls of the two-dimensional At. Each draw advances the generator's
// state, so the order of calls decides what a seed produces, while the noise methods are const and
// depend only on the table and their arguments.
std::uint64_t Random::Next() {
  std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, which a double holds exactly, and scales by 2^-53, so the largest result
// is 1 - 2^-53.
double Random::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

double Random::Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

// Needs hi >= lo, as the span is the modulus: Int(3, 5) adds Next() % 3 to 3.
int Random::Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }

double Random::Gauss() {
  // Uniform can return 0, whose logarithm is infinite; the floor also limits results to about 7.4
  // either way.
  const double u1 = std::max(Uniform(), 1e-12);
  const double u2 = Uniform();
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

Noise::Noise(std::uint64_t seed) {
  std::array<int, 256> p{};
  std::iota(p.begin(), p.end(), 0);
  Random rng(seed);
  for (int i = 255; i > 0; --i) std::swap(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(rng.Int(0, i))]);
  // The second copy spares the lookups a wrap: the largest index is 255 + 255 + 1 = 511.
  for (std::size_t i = 0; i < 512; ++i) m_perm[i] = p[i & 255];
}

namespace {

// The slope is zero at 0 and 1, so neighbouring cells join without a crease.
double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
double Lerp(double a, double b, double t) { return a + t * (b - a); }

double Grad2(int hash, double x, double y) {
  switch (hash & 7) {
    case 0:
      return x + y;
    case 1:
      return x - y;
    case 2:
      return -x + y;
    case 3:
      return -x - y;
    case 4:
      return x;
    case 5:
      return -x;
    case 6:
      return y;
    default:
      return -y;
  }
}

double Grad3(int hash, double x, double y, double z) {
  const int h = hash & 15;
  const double u = h < 8 ? x : y;
  const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

}  // namespace

double Noise::At(double x, double y) const {
  const double fx = std::floor(x), fy = std::floor(y);
  // Masking after the floor also wraps negative cells: x = -0.25 gives cell 255 and offset 0.75.
  // The pattern repeats every 256 units.
  const int xi = static_cast<int>(fx) & 255, yi = static_cast<int>(fy) & 255;
  x -= fx;
  y -= fy;
  const double u = Fade(x), v = Fade(y);
  const auto& p = m_perm;
  const int aa = p[static_cast<std::size_t>(p[static_cast<std::size_t>(xi)] + yi)];
  const int ab = p[static_cast<std::size_t>(p[static_cast<std::size_t>(xi)] + yi + 1)];
  const int ba = p[static_cast<std::size_t>(p[static_cast<std::size_t>(xi + 1)] + yi)];
  const int bb = p[static_cast<std::size_t>(p[static_cast<std::size_t>(xi + 1)] + yi + 1)];
  return Lerp(Lerp(Grad2(aa, x, y), Grad2(ba, x - 1, y), u), Lerp(Grad2(ab, x, y - 1), Grad2(bb, x - 1, y - 1), u), v) *
         0.7;
}

double Noise::At(double x, double y, double z) const {
  const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const int xi = static_cast<int>(fx) & 255, yi = static_cast<int>(fy) & 255, zi = static_cast<int>(fz) & 255;
  x -= fx;
  y -= fy;
  z -= fz;
  const double u = Fade(x), v = Fade(y), w = Fade(z);
  const auto P = [this](int i) { return m_perm[static_cast<std::size_t>(i)]; };
  const int a = P(xi) + yi, aa = P(a) + zi, ab = P(a + 1) + zi;
  const int b = P(xi + 1) + yi, ba = P(b) + zi, bb = P(b + 1) + zi;
  return Lerp(Lerp(Lerp(Grad3(P(aa), x, y, z), Grad3(P(ba), x - 1, y, z), u),
                   Lerp(Grad3(P(ab), x, y - 1, z), Grad3(P(bb), x - 1, y - 1, z), u), v),
              Lerp(Lerp(Grad3(P(aa + 1), x, y, z - 1), Grad3(P(ba + 1), x - 1, y, z - 1), u),
                   Lerp(Grad3(P(ab + 1), x, y - 1, z - 1), Grad3(P(bb + 1), x - 1, y - 1, z - 1), u), v),
              w);
}

double Noise::Fbm(double x, double y, int octaves) const {
  double sum = 0, amp = 0.5, freq = 1;
  for (int i = 0; i < octaves; ++i) {
    // The noise is zero at whole coordinates, so the per-octave shift keeps those zeros from
    // piling up at the origin.
    sum += amp * At(x * freq + i * 17.3, y * freq - i * 9.1);
    amp *= 0.5;
    freq *= 2.0;
  }
  return sum;
}

double Noise::Turbulence(double x, double y, int octaves) const {
  double sum = 0, amp = 0.5, freq = 1;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * std::fabs(At(x * freq + i * 31.7, y * freq + i * 5.3));
    amp *= 0.5;
    freq *= 2.0;
  }
  return sum;
}

double Smoothstep(double edge0, double edge1, double x) {
  // The edges must differ. Reversed edges give a falling ramp: Smoothstep(1, 0, 0.25) has t = 0.75
  // and returns about 0.84.
  const double t = Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace quarnel::assetgen
