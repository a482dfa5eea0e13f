// SPDX-License-Identifier: GPL-3.0-or-later
// The manifest of every named asset and the sink that writes what the
// generator draws. The manifest (assets/manifest.txt) is the one list of
// names, sizes and packs; the sink refuses anything that is not on it or has
// the wrong size, and at the end reports every entry that was not made.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace quarnel::assetgen {

enum class AssetKind { Picture, Strip, Animation, Jpeg, Sound };

struct ManifestEntry {
  QString pack;  // "builtin", "boards" or "speech"
  AssetKind kind = AssetKind::Picture;
  QString name;
  int width = 0;  // 0 where the size is derived (strips) or meaningless (sounds)
  int height = 0;
  int frames = 0;  // animations only
  QString FileName() const;
};

// Reads the manifest; a "speechset PREFIX" line stands for the 128 clips of
// that prefix. Returns nothing and sets `error` on a malformed line.
std::optional<std::vector<ManifestEntry>> ReadManifest(const QString& path, QString& error);

// An animation: frames of one size shown one after another, each for its
// delay in milliseconds.
struct Animation {
  std::vector<QImage> frames;
  std::vector<int> delays;
};

// Draws `frames` frames of width x height on transparent canvases with
// antialiasing, each shown for `delay` milliseconds.
Animation Animate(int width, int height, int frames, int delay, const std::function<void(QPainter&, int)>& draw);

class AssetSink {
 public:
  AssetSink(const std::vector<ManifestEntry>& manifest, const QString& pack, const QString& outDir);

  // True when `name` belongs to the pack being made (so it must be drawn).
  bool Wants(const QString& name) const;

  void Picture(const QString& name, const QImage& image);
  void Strip(const QString& name, const QImage& image);
  void Anim(const QString& name, const Animation& animation);
  void Jpeg(const QString& name, const QImage& image);
  void Sound(const QString& name, const QByteArray& wave);

  // Checks that every entry of the pack was made, writes the pack's .qrc
  // and returns the problems found (empty when all is well).
  QStringList Finish();

 private:
  const ManifestEntry* Accept(const QString& name, AssetKind kind, QSize size, int frames);
  void Save(const ManifestEntry& entry, const QByteArray& bytes);

  QString m_pack;
  QString m_dir;
  std::map<QString, ManifestEntry> m_entries;  // this pack only
  QStringList m_allNames;                      // every pack, for "unknown name" errors
  std::map<QString, bool> m_made;
  QStringList m_errors;
  mutable std::mutex m_mutex;
};

// A complete RIFF/WAVE file of mono PCM samples, 16-bit or (for the voice
// clips, to keep the pack small) 8-bit.
QByteArray WaveFile(const std::vector<float>& samples, int rate, int bits = 16);

}  // namespace quarnel::assetgen
