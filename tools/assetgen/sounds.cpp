// SPDX-License-Identifier: GPL-3.0-or-later
// The program's sounds, synthesised sample by sample: the click of a piece
// put down, the clack of a capture, short fanfares for a won or lost game and
// for the Top 10, a chime for chat messages, a music-box tune for the about
// window, and a rain that loops without a seam.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "families.h"
#include "noise.h"
#include "sink.h"

namespace quarnel::assetgen {

namespace {

constexpr int kRate = 22050;
constexpr double kPi = std::numbers::pi;

using Samples = std::vector<float>;

Samples Silence(double seconds) { return Samples(static_cast<std::size_t>(seconds * kRate), 0.0f); }

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Adds a tone starting at `at` seconds: partials with the given frequency
// ratios and weights, each decaying exponentially, with a short attack.
void AddTone(Samples& s, double at, double hz, double seconds, double gain, const std::vector<double>& ratios,
             const std::vector<double>& weights, double decay, double attack = 0.005) {
  const auto start = static_cast<std::size_t>(at * kRate);
  const auto count = static_cast<std::size_t>(seconds * kRate);
  for (std::size_t i = 0; i < count && start + i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = std::min(1.0, t / attack) * std::exp(-t * decay) * std::min(1.0, (seconds - t) / 0.02);
    double v = 0;
    for (std::size_t k = 0; k < ratios.size(); ++k)
      v += weights[k] * std::sin(2 * kPi * hz * ratios[k] * t) * std::exp(-t * decay * k * 0.6);
    s[start + i] += static_cast<float>(gain * env * v);
  }
}

void Bell(Samples& s, double at, int midi, double gain, double seconds = 1.2) {
  AddTone(s, at, NoteHz(midi), seconds, gain, {1, 2.76, 5.4, 2.0}, {1, 0.45, 0.2, 0.3}, 3.0, 0.002);
}

void Brass(Samples& s, double at, int midi, double seconds, double gain) {
  AddTone(s, at, NoteHz(midi), seconds, gain, {1, 2, 3, 4, 5}, {1, 0.6, 0.4, 0.25, 0.12}, 1.2, 0.03);
}

void Soft(Samples& s, double at, int midi, double seconds, double gain) {
  AddTone(s, at, NoteHz(midi), seconds, gain, {1, 2, 3}, {1, 0.3, 0.1}, 1.8, 0.02);
}

// A knock of wood on wood: a damped resonance and a short burst of noise.
void Knock(Samples& s, double at, double hz, double gain, std::uint64_t seed) {
  Random rng(seed);
  const auto start = static_cast<std::size_t>(at * kRate);
  double low = 0;
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.15 * kRate) && start + i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    low += 0.35 * (rng.Range(-1, 1) - low);
    const double v = std::sin(2 * kPi * hz * t) * std::exp(-t * 60) +
                     0.6 * std::sin(2 * kPi * hz * 2.3 * t) * std::exp(-t * 90) + 0.8 * low * std::exp(-t * 220);
    s[start + i] += static_cast<float>(gain * v);
  }
}

void Normalise(Samples& s, double peak = 0.8) {
  float max = 0;
  for (float v : s) max = std::max(max, std::fabs(v));
  if (max > 0)
    for (float& v : s) v = static_cast<float>(v / max * peak);
}

Samples StepSound() {
  Samples s = Silence(0.16);
  Knock(s, 0, 820, 1.0, 1);
  Normalise(s, 0.7);
  return s;
}

Samples CaptureSound() {
  Samples s = Silence(0.32);
  Knock(s, 0, 640, 1.0, 2);
  Knock(s, 0.09, 980, 0.8, 3);
  AddTone(s, 0, 110, 0.25, 0.5, {1, 1.5}, {1, 0.4}, 18);
  Normalise(s, 0.8);
  return s;
}

Samples LostSound() {
  Samples s = Silence(1.5);
  Soft(s, 0.0, 67, 0.45, 0.5);
  Soft(s, 0.35, 64, 0.45, 0.5);
  Soft(s, 0.7, 60, 0.8, 0.5);
  Soft(s, 0.7, 55, 0.8, 0.3);
  Normalise(s);
  return s;
}

Samples WonSound() {
  Samples s = Silence(1.6);
  const int notes[4] = {60, 64, 67, 72};
  for (int i = 0; i < 4; ++i) Brass(s, i * 0.13, notes[i], 0.3, 0.5);
  for (int n : {60, 64, 67, 72}) Brass(s, 0.55, n, 1.0, 0.3);
  Bell(s, 0.55, 84, 0.25);
  Normalise(s);
  return s;
}

Samples TopYesSound() {
  Samples s = Silence(1.4);
  const int notes[6] = {72, 76, 79, 84, 88, 91};
  for (int i = 0; i < 6; ++i) Bell(s, i * 0.09, notes[i], 0.5, 1.0);
  Normalise(s);
  return s;
}

Samples TopNoSound() {
  // A muted trombone sliding down twice: "wah-wah".
  Samples s = Silence(1.3);
  for (int k = 0; k < 2; ++k) {
    const double at = k * 0.55, len = 0.5 + k * 0.2;
    const double from = NoteHz(58 - k * 2), to = NoteHz(55 - k * 3);
    double phase = 0;
    const auto start = static_cast<std::size_t>(at * kRate);
    for (std::size_t i = 0; i < static_cast<std::size_t>(len * kRate) && start + i < s.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double hz = from + (to - from) * (t / len);
      phase += 2 * kPi * hz / kRate;
      const double wah = 0.5 + 0.5 * std::sin(2 * kPi * 2.5 * t);
      const double v = std::sin(phase) + (0.2 + 0.4 * wah) * std::sin(2 * phase) + 0.25 * wah * std::sin(3 * phase);
      const double env = std::min(1.0, t / 0.04) * std::min(1.0, (len - t) / 0.08);
      s[start + i] += static_cast<float>(0.5 * env * v);
    }
  }
  Normalise(s);
  return s;
}

Samples MessageSound() {
  Samples s = Silence(0.8);
  Bell(s, 0, 81, 0.5, 0.7);
  Bell(s, 0.16, 76, 0.5, 0.6);
  Normalise(s, 0.7);
  return s;
}

Samples AboutSound() {
  // A music-box phrase.
  Samples s = Silence(3.4);
  const int tune[] = {72, 76, 79, 84, 83, 79, 76, 77, 81, 79, 76, 72};
  for (int i = 0; i < 12; ++i) Bell(s, i * 0.22, tune[i], 0.45, 1.2);
  Soft(s, 0, 48, 1.3, 0.25);
  Soft(s, 1.32, 53, 1.3, 0.25);
  Soft(s, 2.2, 48, 1.2, 0.25);
  Normalise(s, 0.7);
  return s;
}

// Rain: filtered noise for the steady hiss and thousands of small drops.
// The loop is made seamless by generating a little more than its length and
// cross-fading the overhang into the start; drops wrap around the end.
Samples RainSound() {
  const auto length = static_cast<std::size_t>(6.0 * kRate);
  const auto overhang = static_cast<std::size_t>(0.4 * kRate);
  Random rng(31);
  std::vector<double> noise(length + overhang);
  double low = 0, band = 0;
  for (int warm = 0; warm < 2000; ++warm) low += 0.02 * (rng.Range(-1, 1) - low);
  for (double& v : noise) {
    const double white = rng.Range(-1, 1);
    low += 0.02 * (white - low);
    band += 0.25 * (white - band);
    v = 0.6 * low * 6 + 0.25 * (band - low);
  }
  Samples s(length, 0.0f);
  for (std::size_t i = 0; i < length; ++i) {
    double v = noise[i];
    if (i < overhang) {
      const double w = static_cast<double>(i) / overhang;
      v = v * w + noise[length + i] * (1 - w);
    }
    s[i] = static_cast<float>(v);
  }
  for (int d = 0; d < 2400; ++d) {
    const auto at = static_cast<std::size_t>(rng.Range(0, static_cast<double>(length)));
    const double hz = rng.Range(1500, 5000), gain = rng.Range(0.02, 0.12) * (rng.Uniform() < 0.05 ? 3 : 1);
    for (std::size_t i = 0; i < 250; ++i) {
      const double t = static_cast<double>(i) / kRate;
      s[(at + i) % length] += static_cast<float>(gain * std::sin(2 * kPi * hz * t * (1 + t * 20)) * std::exp(-t * 900));
    }
  }
  Normalise(s, 0.6);
  return s;
}

}  // namespace

void MakeSounds(AssetSink& sink) {
  const struct {
    const char* name;
    Samples (*make)();
  } sounds[] = {{"WHod", StepSound},        {"WRub", CaptureSound},   {"WBad", LostSound},
                {"WWin", WonSound},         {"STop10Y", TopYesSound}, {"STop10N", TopNoSound},
                {"SMessage", MessageSound}, {"WAbout", AboutSound},   {"SRain", RainSound}};
  for (const auto& s : sounds)
    if (sink.Wants(s.name)) sink.Sound(s.name, WaveFile(s.make(), kRate));
}

}  // namespace quarnel::assetgen
