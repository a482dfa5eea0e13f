// SPDX-License-Identifier: GPL-3.0-or-later
// The voice clips: every square spoken as the piece leaves it (clip "1")
// and as it lands (clip "2"), in English, Russian, German and French, by
// espeak-ng. Letters and numbers are written out as words so that each
// language names them as its players do ("eigh one", "бэ два", "B zwei",
// "bé deux"); the lift clip ends in a comma's rising tone, the landing in a
// full stop. Clips are trimmed of silence and kept at 11025 Hz so the pack
// stays small (8-bit samples are plenty for a spoken word).
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "art.h"
#include "board_view/geometry.h"
#include "families.h"
#include "sink.h"

namespace quarnel::assetgen {

namespace {

struct Language {
  const char* voice;
  const char* letters[8];
  const char* numbers[8];
};

const Language kLanguages[4] = {
    {"en",
     {"eigh", "bee", "see", "dee", "ee", "ef", "jee", "aitch"},
     {"one", "two", "three", "four", "five", "six", "seven", "eight"}},
    {"ru",
     {"а", "бэ", "цэ", "дэ", "е", "эф", "гэ", "аш"},
     {"один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь"}},
    {"de",
     {"A", "B", "C", "D", "E", "F", "G", "H"},
     {"eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht"}},
    {"fr+f3",
     {"a", "bé", "cé", "dé", "e", "èf", "gé", "ache"},
     {"un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit"}},
};

// The samples of the first "data" chunk of a 16-bit mono WAVE stream (the
// length fields of a streamed header are not trusted).
std::vector<float> Samples(const QByteArray& wav, int& rate) {
  std::vector<float> out;
  if (wav.size() < 44 || !wav.startsWith("RIFF")) return out;
  std::uint32_t r = 0;
  std::memcpy(&r, wav.constData() + 24, 4);
  rate = static_cast<int>(r);
  const int data = wav.indexOf("data", 12);
  if (data < 0) return out;
  for (qsizetype i = data + 8; i + 1 < wav.size(); i += 2) {
    std::int16_t v = 0;
    std::memcpy(&v, wav.constData() + i, 2);
    out.push_back(v / 32768.0f);
  }
  return out;
}

// Halves the sample rate behind a windowed-sinc low-pass filter.
std::vector<float> Decimate(const std::vector<float>& in) {
  constexpr int kTaps = 31;
  double h[kTaps];
  double sum = 0;
  for (int i = 0; i < kTaps; ++i) {
    const double n = i - (kTaps - 1) / 2.0;
    const double sinc = n == 0 ? 1.0 : std::sin(kPi * 0.45 * n) / (kPi * 0.45 * n);
    const double window = 0.54 - 0.46 * std::cos(2 * kPi * i / (kTaps - 1));
    h[i] = sinc * window;
    sum += h[i];
  }
  std::vector<float> out;
  for (std::size_t i = 0; i < in.size(); i += 2) {
    double acc = 0;
    for (int k = 0; k < kTaps; ++k) {
      const auto j = static_cast<long>(i) + k - (kTaps - 1) / 2;
      if (j >= 0 && j < static_cast<long>(in.size())) acc += h[k] / sum * in[static_cast<std::size_t>(j)];
    }
    out.push_back(static_cast<float>(acc));
  }
  return out;
}

// Cuts leading and trailing silence (keeping a short margin), normalises the
// level and fades the ends so clips start and stop without a click.
std::vector<float> Tidy(std::vector<float> s, int rate) {
  const auto loud = [](float v) { return std::fabs(v) > 0.02f; };
  auto first = std::find_if(s.begin(), s.end(), loud);
  auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
  if (first >= last) return {};
  const long margin = rate / 50;
  const long begin = std::max(0L, static_cast<long>(first - s.begin()) - margin);
  const long end = std::min(static_cast<long>(s.size()), static_cast<long>(last - s.begin()) + margin);
  std::vector<float> out(s.begin() + begin, s.begin() + end);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  const std::size_t fade = static_cast<std::size_t>(rate / 200);
  for (std::size_t i = 0; i < out.size(); ++i) {
    float g = 0.9f / peak;
    if (i < fade) g *= static_cast<float>(i) / fade;
    if (out.size() - i <= fade) g *= static_cast<float>(out.size() - i) / fade;
    out[i] *= g;
  }
  return out;
}

}  // namespace

bool MakeSpeech(AssetSink& sink, const QString& espeak, QString& error) {
  struct Clip {
    QString name, text;
    int language;
    bool landing;
  };
  std::vector<Clip> clips;
  for (int language = 0; language < 4; ++language)
    for (int landing = 0; landing <= 1; ++landing)
      for (int row = 3; row <= 10; ++row)
        for (int col = 3; col <= 10; ++col) {
          const QString name =
              QString::fromStdString(board_view::SpokenSquareClip(row, col, 2, language, landing == 1));
          if (!sink.Wants(name)) continue;
          const Language& l = kLanguages[language];
          // With colour 2 the letter index is col - 3 and the digit 10 - row + 1.
          const QString text = QString::fromUtf8(l.letters[col - 3]) + " " + QString::fromUtf8(l.numbers[10 - row]) +
                               (landing ? "." : ",");
          clips.push_back({name, text, language, landing == 1});
        }
  if (clips.empty()) return true;

  std::mutex mutex;
  QStringList failures;
  ParallelFor(
      static_cast<int>(clips.size()),
      [&](int index) {
        const Clip& c = clips[static_cast<std::size_t>(index)];
        QProcess process;
        process.start(espeak, {"--stdout", "-v", kLanguages[c.language].voice, "-s", "170", "-p",
                               c.landing ? "42" : "55", c.text});
        const bool ran =
            process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        int rate = 0;
        std::vector<float> samples = ran ? Samples(process.readAllStandardOutput(), rate) : std::vector<float>{};
        if (rate == 22050) samples = Decimate(samples), rate = 11025;
        samples = Tidy(samples, rate);
        if (samples.empty()) {
          std::lock_guard lock(mutex);
          failures << c.name + " (" + process.errorString() + ")";
          return;
        }
        sink.Sound(c.name, WaveFile(samples, rate, 8));
      },
      4);
  if (!failures.isEmpty()) {
    error = "espeak-ng could not speak: " + failures.mid(0, 5).join(", ");
    return false;
  }
  return true;
}

}  // namespace quarnel::assetgen
