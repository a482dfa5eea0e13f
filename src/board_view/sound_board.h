// SPDX-License-Identifier: GPL-3.0-or-later
// Every sound of the program in one place: the short WAVE sounds, the
// spoken squares of the speech pack and the looping rain of the menu scene.
// Whether spoken squares exist at all is decided here once, when the pack
// is loaded; without it they are silence and nothing else changes.
//
// Sounds that the game waits for are queued instead: a sound marked `wait`
// holds back everything queued after it (sounds and steps added with Then)
// until it has played, so the order of sounds and steps is kept while the
// event loop runs on.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "board_view/asset_store.h"

class QAudioOutput;
class QMediaPlayer;
class QSoundEffect;

namespace quarnel::board_view {

class SoundBoard : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kSpeechPackFile = "NuvBSpeech2.rcc";
  static constexpr const char* kRainSound = "SRain";
  static constexpr double kRainVolume = 0.3;

  explicit SoundBoard(QObject* parent = nullptr);
  ~SoundBoard() override;

  // Loads the speech pack from the program folder or the folder above it.
  // False when neither holds it: spoken squares stay silent for the run.
  bool LoadSpeechPack(const QString& programFolder) { return LoadSpeechPack(QStringList{programFolder}); }
  // The same with the pack looked up in several folders in order.
  bool LoadSpeechPack(const QStringList& packFolders);
  void UnloadSpeechPack();
  bool SpeechAvailable() const { return m_speech.IsLoaded(); }

  // The sound and voice settings; sounds play only while they are on.
  void SetSoundOn(bool on) { m_soundOn = on; }
  void SetVoiceOn(bool on) { m_voiceOn = on; }
  bool SoundOn() const { return m_soundOn; }
  bool VoiceOn() const { return m_voiceOn; }

  // Whether anything reaches the speakers. Off, the queue still keeps time
  // by the sounds' lengths (tests, machines without an audio device).
  void SetAudioEnabled(bool on) { m_audioEnabled = on; }
  bool AudioEnabled() const { return m_audioEnabled; }

  // Plays a built-in sound ("WHod", "WRub", ...) when the sound setting is
  // on. A sound that does not exist plays nothing.
  void PlaySound(const QString& name, bool wait);
  // Speaks a square: the clip of SpokenSquareClip, when the voice setting
  // is on and the speech pack is loaded.
  void PlaySpokenSquare(const QString& clip, bool wait);
  // Runs `step` once everything queued before it has played; at once when
  // nothing is waited for.
  void Then(std::function<void()> step);
  // A waited-for sound is still playing.
  bool Busy() const { return m_waiting; }

  // Starts the looping rain where it stopped, or stops it.
  void SetRain(bool on);
  bool RainPlaying() const { return m_rainOn; }

  // Length of a WAVE file in milliseconds, from its header; 0 when the
  // bytes are not a PCM WAVE file.
  static int WaveDurationMs(const QByteArray& wave);

 signals:
  // A sound or clip started (also while the audio is disabled).
  void SoundStarted(const QString& name);

 private:
  struct Item {
    QString name;
    QString path;  // empty for a step
    bool wait = false;
    std::function<void()> step;
  };
  void Enqueue(Item item);
  void Pump();
  void Start(const Item& item);
  int DurationOf(const QString& path);

  ResourcePack m_speech{"speech"};
  bool m_soundOn = true;
  bool m_voiceOn = true;
  bool m_audioEnabled = true;
  bool m_waiting = false;
  bool m_pumping = false;
  bool m_rainOn = false;
  std::deque<Item> m_queue;
  QTimer m_waitTimer;
  QHash<QString, QSoundEffect*> m_effects;
  QHash<QString, int> m_durations;
  QMediaPlayer* m_rain = nullptr;
  QAudioOutput* m_rainOutput = nullptr;
};

}  // namespace quarnel::board_view
