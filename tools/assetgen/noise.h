// SPDX-License-Identifier: GPL-3.0-or-later
// Deterministic random numbers and gradient noise for the procedural
// textures. Everything is seeded explicitly, so the generator draws the same
// pictures and sounds on every run and every machine.
#pragma once

#include <array>
#include <cstdint>

namespace quarnel::assetgen {

// A small, fast generator (SplitMix64) with helpers for the ranges the
// drawing code needs.
class Random {
 public:
  explicit Random(std::uint64_t seed) : m_state(seed) {}
  std::uint64_t Next();
  double Uniform();                    // [0, 1)
  double Range(double lo, double hi);  // [lo, hi)
  int Int(int lo, int hi);             // [lo, hi]
  double Gauss();                      // mean 0, deviation 1

 private:
  std::uint64_t m_state;
};

// Improved Perlin gradient noise in two and three dimensions, values about
// -1..1, with fractal sums built on it.
class Noise {
 public:
  explicit Noise(std::uint64_t seed);
  double At(double x, double y) const;
  double At(double x, double y, double z) const;
  // Sum of `octaves` layers, each twice the frequency and half the weight.
  double Fbm(double x, double y, int octaves) const;
  // The same with absolute values: billowy, vein-like structure.
  double Turbulence(double x, double y, int octaves) const;

 private:
  std::array<int, 512> m_perm{};
};

double Smoothstep(double edge0, double edge1, double x);
double Clamp01(double v);

}  // namespace quarnel::assetgen
