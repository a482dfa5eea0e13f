// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/sound_board.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QUrl>
#include <algorithm>
#include <cstdint>
#include <utility>

namespace quarnel::board_view {

namespace {

// A waited-for sound holds the queue a little longer than its samples last,
// so that the next sound does not clip its tail.
constexpr int kWaitMarginMs = 30;

// Takes the bytes from the highest address down, so the first byte ends up lowest: 44 AC 00 00
// gives 44100. The cast to an unsigned byte keeps a char above 127 from being sign-extended over
// the rest. The caller checks that the range lies inside `bytes`.
std::uint32_t LittleEndian(const QByteArray& bytes, qsizetype at, int size) {
  std::uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return v;
}

QUrl ResourceUrl(const QString& path) {
  // ":/a/b.wav" -> "qrc:/a/b.wav"
  return QUrl("qrc" + path);
}

}  // namespace

SoundBoard::SoundBoard(QObject* parent) : QObject(parent) {
  m_waitTimer.setSingleShot(true);
  connect(&m_waitTimer, &QTimer::timeout, this, [this] {
    m_waiting = false;
    Pump();
  });
  // Without an output device nothing could be heard; keep the timing only.
  m_audioEnabled = !QMediaDevices::audioOutputs().isEmpty();
}

SoundBoard::~SoundBoard() {
  if (m_rain) m_rain->stop();
  UnloadSpeechPack();
}

bool SoundBoard::LoadSpeechPack(const QStringList& packFolders) {
  return m_speech.Load(PackCandidates(packFolders, kSpeechPackFile));
}

void SoundBoard::UnloadSpeechPack() {
  // Effects made from the pack's clips must go before their data does.
  for (auto it = m_effects.begin(); it != m_effects.end();) {
    if (it.key().startsWith(":/speech/")) {
      delete it.value();
      it = m_effects.erase(it);
    } else {
      ++it;
    }
  }
  m_speech.Unload();
}

void SoundBoard::PlaySound(const QString& name, bool wait) {
  if (!m_soundOn) return;
  const QString path = BuiltinAssetPath(name, "wav");
  // A missing file is dropped before it is queued, so it neither emits SoundStarted nor holds up
  // what follows.
  if (!QFile::exists(path)) return;
  Enqueue({name, path, wait, {}});
}

void SoundBoard::PlaySpokenSquare(const QString& clip, bool wait) {
  if (!m_voiceOn || !SpeechAvailable() || clip.isEmpty()) return;
  const QString path = m_speech.Path(clip, "wav");
  if (!QFile::exists(path)) return;
  Enqueue({clip, path, wait, {}});
}

// `step` must be callable, because Pump takes an item with an empty function for a sound.
void SoundBoard::Then(std::function<void()> step) { Enqueue({{}, {}, false, std::move(step)}); }

void SoundBoard::Enqueue(Item item) {
  m_queue.push_back(std::move(item));
  Pump();
}

// Works through the queue until a waited-for sound is playing. A step may
// queue more; it lands behind what is already queued and is reached by this
// same loop.
void SoundBoard::Pump() {
  // A step run by the loop below may call PlaySound or Then, which come back here through Enqueue.
  // Returning at once leaves the outer loop to take the new item in its turn, so steps do not
  // nest.
  if (m_pumping) return;
  m_pumping = true;
  while (!m_waiting && !m_queue.empty()) {
    // The item leaves the queue before it runs, since a step may push to the same deque.
    Item item = std::move(m_queue.front());
    m_queue.pop_front();
    if (item.step) {
      item.step();
      continue;
    }
    Start(item);
    if (item.wait) {
      m_waiting = true;
      // The wait is timed from the file's length and not from the player, so it also works with
      // the audio disabled. A clip of 500 ms holds the queue for 530 ms, an unreadable one for 30
      // ms.
      m_waitTimer.start(DurationOf(item.path) + kWaitMarginMs);
    }
  }
  m_pumping = false;
}

void SoundBoard::Start(const Item& item) {
  emit SoundStarted(item.name);
  if (!m_audioEnabled) return;
  // A reference into the hash: a path met for the first time yields a null entry, which is filled
  // in place and reused from then on.
  QSoundEffect*& effect = m_effects[item.path];
  if (!effect) {
    effect = new QSoundEffect(this);
    effect->setSource(ResourceUrl(item.path));
  }
  effect->stop();
  effect->play();
}

int SoundBoard::DurationOf(const QString& path) {
  const auto it = m_durations.constFind(path);
  if (it != m_durations.constEnd()) return *it;
  QFile file(path);
  const int ms = file.open(QIODevice::ReadOnly) ? WaveDurationMs(file.readAll()) : 0;
  m_durations.insert(path, ms);
  return ms;
}

int SoundBoard::WaveDurationMs(const QByteArray& wave) {
  if (wave.size() < 12 || !wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE") return 0;
  std::uint32_t byteRate = 0;
  qsizetype at = 12;
  while (at + 8 <= wave.size()) {
    const QByteArray id = wave.mid(at, 4);
    const std::uint32_t size = LittleEndian(wave, at + 4, 4);
    const qsizetype body = at + 8;
    if (id == "fmt " && body + 12 <= wave.size()) byteRate = LittleEndian(wave, body + 8, 4);
    if (id == "data") {
      if (byteRate == 0) return 0;
      // The size in the header may exceed the bytes present, so the smaller of the two counts.
      // 22050 bytes at 44100 bytes per second give 500 ms.
      const std::uint64_t bytes = std::min<std::uint64_t>(size, static_cast<std::uint64_t>(wave.size() - body));
      return static_cast<int>(bytes * 1000 / byteRate);
    }
    // RIFF pads a chunk of odd size with one byte that its size field leaves out.
    at = body + static_cast<qsizetype>(size) + (size & 1);
  }
  return 0;
}

void SoundBoard::SetRain(bool on) {
  m_rainOn = on;
  if (!m_audioEnabled) return;
  if (!on) {
    if (m_rain) m_rain->pause();
    return;
  }
  if (!m_rain) {
    const QString path = BuiltinAssetPath(kRainSound, "wav");
    if (!QFile::exists(path)) return;
    m_rainOutput = new QAudioOutput(this);
    m_rainOutput->setVolume(static_cast<float>(kRainVolume));
    m_rain = new QMediaPlayer(this);
    m_rain->setAudioOutput(m_rainOutput);
    m_rain->setLoops(QMediaPlayer::Infinite);
    m_rain->setSource(ResourceUrl(path));
  }
  m_rain->play();
}

}  // namespace quarnel::board_view
