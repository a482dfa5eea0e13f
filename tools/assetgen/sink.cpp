// SPDX-License-Identifier: GPL-3.0-or-later
#include "sink.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "board_view/geometry.h"

namespace quarnel::assetgen {

// Turns a text manifest into entries, checks every asset handed in against its entry, writes the
// accepted ones into the pack's directory and finally lists the pack in a .qrc file. Asset methods
// go through Accept, which validates and marks the name as made, and then Save, which writes the
// bytes. Problems gather in m_errors under m_mutex instead of stopping the run, and Finish returns
// them, so it has to come after the last asset. Strips and animations fall under the default here
// and are stored as .png like plain pictures.
QString ManifestEntry::FileName() const {
  switch (kind) {
    case AssetKind::Jpeg:
      return name + ".jpg";
    case AssetKind::Sound:
      return name + ".wav";
    default:
      return name + ".png";
  }
}

namespace {

std::optional<AssetKind> KindFromText(const QString& text) {
  if (text == "png") return AssetKind::Picture;
  if (text == "strip") return AssetKind::Strip;
  if (text == "anim") return AssetKind::Animation;
  if (text == "jpg") return AssetKind::Jpeg;
  if (text == "wav") return AssetKind::Sound;
  return std::nullopt;
}

// A dash yields 0 and leaves ok untouched. Accept reads a 0 width or frame count as "do not
// check".
int Number(const QString& text, bool& ok) {
  if (text == "-") return 0;
  return text.toInt(&ok);
}

}  // namespace

// Stops at the first bad line and returns nullopt with the reason in error; a manifest without
// entries gives an empty vector instead.
std::optional<std::vector<ManifestEntry>> ReadManifest(const QString& path, QString& error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::vector<ManifestEntry> entries;
  int lineNo = 0;
  QTextStream in(&file);
  while (!in.atEnd()) {
    ++lineNo;
    // Cuts the line at the first '#', so comments may follow an entry. The line was counted
    // beforehand, which keeps error messages in step with the file.
    const QString line = in.readLine().section('#', 0, 0).trimmed();
    if (line.isEmpty()) continue;
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    if (f.size() == 3 && f[1] == "speechset") {
      // One speechset line expands to 2 x 8 x 8 = 128 sound entries, with rows and columns both
      // running from 3 to 10.
      for (int landing = 0; landing <= 1; ++landing)
        for (int row = 3; row <= 10; ++row)
          for (int col = 3; col <= 10; ++col) {
            const auto& prefixes = board_view::SpeechPrefixes();
            const auto it = std::find(prefixes.begin(), prefixes.end(), f[2].toStdString());
            // An unknown prefix fails on the first pass, before the line has added an entry.
            // Otherwise its position in the list is the index passed to SpokenSquareClip.
            if (it == prefixes.end()) {
              error = QString("line %1: unknown speech prefix %2").arg(lineNo).arg(f[2]);
              return std::nullopt;
            }
            ManifestEntry e;
            e.pack = f[0];
            e.kind = AssetKind::Sound;
            e.name = QString::fromStdString(
                board_view::SpokenSquareClip(row, col, 2, static_cast<int>(it - prefixes.begin()), landing == 1));
            entries.push_back(e);
          }
      continue;
    }
    // A wrong field count and an unknown kind both end up as nullopt and share one message.
    const auto kind = f.size() == 6 ? KindFromText(f[1]) : std::nullopt;
    bool ok = true;
    if (!kind) {
      error = QString("line %1: expected 'pack kind name width height frames'").arg(lineNo);
      return std::nullopt;
    }
    ManifestEntry e;
    e.pack = f[0];
    e.kind = *kind;
    e.name = f[2];
    e.width = Number(f[3], ok);
    e.height = Number(f[4], ok);
    e.frames = Number(f[5], ok);
    if (!ok) {
      error = QString("line %1: bad number").arg(lineNo);
      return std::nullopt;
    }
    entries.push_back(e);
  }
  return entries;
}

AssetSink::AssetSink(const std::vector<ManifestEntry>& manifest, const QString& pack, const QString& outDir)
    : m_pack(pack), m_dir(outDir + "/" + pack) {
  for (const ManifestEntry& e : manifest) {
    // Names from all packs are kept so that Accept can tell an asset of another pack from an
    // unknown one.
    m_allNames << e.name;
    if (e.pack == pack) m_entries[e.name] = e;
  }
  QDir().mkpath(m_dir);
}

// Reads m_entries without the mutex, so the map must stay unchanged once the constructor has
// filled it.
bool AssetSink::Wants(const QString& name) const { return m_entries.count(name) != 0; }

// Returns null when the asset must not be written. The returned pointer refers into m_entries and
// is used after the lock is released, another reason to leave that map alone.
const ManifestEntry* AssetSink::Accept(const QString& name, AssetKind kind, QSize size, int frames) {
  std::lock_guard lock(m_mutex);
  const auto it = m_entries.find(name);
  if (it == m_entries.end()) {
    // An asset belonging to another pack is skipped silently; only a name found in no pack is an
    // error.
    if (!m_allNames.contains(name)) m_errors << "not in the manifest: " + name;
    return nullptr;
  }
  const ManifestEntry& e = it->second;
  if (e.kind != kind) {
    m_errors << "made as another kind than the manifest says: " + name;
    return nullptr;
  }
  // A zero width switches off the height check as well.
  if (e.width != 0 && (size.width() != e.width || size.height() != e.height)) {
    m_errors << QString("%1 is %2x%3, the manifest says %4x%5")
                    .arg(name)
                    .arg(size.width())
                    .arg(size.height())
                    .arg(e.width)
                    .arg(e.height);
    return nullptr;
  }
  if (e.frames != 0 && frames != e.frames) {
    m_errors << QString("%1 has %2 frames, the manifest says %3").arg(name).arg(frames).arg(e.frames);
    return nullptr;
  }
  // A repeat is reported but still accepted, so the later file replaces the earlier one.
  if (m_made[name]) m_errors << "made twice: " + name;
  m_made[name] = true;
  return &e;
}

void AssetSink::Save(const ManifestEntry& entry, const QByteArray& bytes) {
  QSaveFile file(m_dir + "/" + entry.FileName());
  // The file is committed only after a full write, so a failed one leaves any earlier file in
  // place. The lock covers just the error list, letting threads write at the same time.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    std::lock_guard lock(m_mutex);
    m_errors << "cannot write " + file.fileName();
  }
}

namespace {

QByteArray Encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // For PNG the quality is the inverse of the zlib effort; level 5 packs
  // nearly as tight as 9 in a fraction of the time.
  writer.setQuality(quality >= 0 ? quality : 40);
  writer.write(image);
  return bytes;
}

}  // namespace

// Passes 0 as the frame count, so a picture's manifest entry must have a dash or 0 there. Encoding
// runs only after acceptance.
void AssetSink::Picture(const QString& name, const QImage& image) {
  if (const ManifestEntry* e = Accept(name, AssetKind::Picture, image.size(), 0)) Save(*e, Encode(image, "png"));
}

void AssetSink::Strip(const QString& name, const QImage& image) {
  if (const ManifestEntry* e = Accept(name, AssetKind::Strip, image.size(), 0)) Save(*e, Encode(image, "png"));
}

void AssetSink::Jpeg(const QString& name, const QImage& image) {
  if (const ManifestEntry* e = Accept(name, AssetKind::Jpeg, image.size(), 0))
    Save(*e, Encode(image.convertToFormat(QImage::Format_RGB32), "jpg", 90));
}

// Frames are stacked top to bottom in one PNG; the text chunks "Frames" and
// "Delays" (milliseconds, comma separated) tell the player how to show them.
void AssetSink::Anim(const QString& name, const Animation& animation) {
  // Must precede front(), which is undefined on an empty vector.
  if (animation.frames.empty()) {
    std::lock_guard lock(m_mutex);
    m_errors << "animation without frames: " + name;
    return;
  }
  const QSize size = animation.frames.front().size();
  const ManifestEntry* e = Accept(name, AssetKind::Animation, size, static_cast<int>(animation.frames.size()));
  if (!e) return;
  // Takes the first frame's size for all of them: three frames of 40 x 30 make a 40 x 90 strip,
  // the last starting at y = 60.
  QImage strip(size.width(), size.height() * static_cast<int>(animation.frames.size()),
               QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  // Copies pixels together with their alpha instead of blending them.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  QStringList delays;
  for (std::size_t i = 0; i < animation.frames.size(); ++i) {
    p.drawImage(0, static_cast<int>(i) * size.height(), animation.frames[i]);
    // A short delay list repeats its last value: {100, 50} with four frames gives "100,50,50,50".
    // At least one delay is needed.
    const int delay = i < animation.delays.size() ? animation.delays[i] : animation.delays.back();
    delays << QString::number(delay);
  }
  p.end();
  QImage out = strip.convertToFormat(QImage::Format_ARGB32);
  out.setText("Frames", QString::number(animation.frames.size()));
  out.setText("Delays", delays.join(','));
  Save(*e, Encode(out, "png"));
}

// Calls draw with 0 to frames - 1, each time on a fresh transparent image, so nothing carries over
// between frames. A count of 0 gives an empty animation, which Anim reports.
Animation Animate(int width, int height, int frames, int delay, const std::function<void(QPainter&, int)>& draw) {
  Animation a;
  for (int i = 0; i < frames; ++i) {
    QImage frame(width, height, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    draw(p, i);
    p.end();
    a.frames.push_back(frame);
    a.delays.push_back(delay);
  }
  return a;
}

// An empty QSize measures -1 x -1, so a sound entry with a non-zero width is refused.
void AssetSink::Sound(const QString& name, const QByteArray& wave) {
  if (const ManifestEntry* e = Accept(name, AssetKind::Sound, QSize(), 0)) Save(*e, wave);
}

QStringList AssetSink::Finish() {
  std::lock_guard lock(m_mutex);
  QStringList problems = m_errors;
  QString qrc = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/" + m_pack + "\">\n";
  for (const auto& [name, entry] : m_entries) {
    // Indexing adds a false mark for a name that was never accepted. Its file is still listed in
    // the .qrc below.
    if (!m_made[name]) problems << "not made: " + name;
    qrc += "  <file alias=\"" + entry.FileName() + "\">" + m_pack + "/" + entry.FileName() + "</file>\n";
  }
  qrc += "</qresource>\n</RCC>\n";
  // Placed beside the pack directory, since the listed paths start with the pack name.
  QSaveFile file(QFileInfo(m_dir).absolutePath() + "/" + m_pack + ".qrc");
  if (!file.open(QIODevice::WriteOnly) || file.write(qrc.toUtf8()) < 0 || !file.commit())
    problems << "cannot write " + file.fileName();
  return problems;
}

QByteArray WaveFile(const std::vector<float>& samples, int rate, int bits) {
  QByteArray out;
  // WAV numbers are little-endian; shifting the bytes out gives that order on any host.
  const auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const auto u16 = [&out](std::uint16_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
  };
  const int bytes = bits == 8 ? 1 : 2;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * static_cast<std::size_t>(bytes));
  out.append("RIFF");
  // Counts everything after this field: 4 for "WAVE", 24 for the format chunk, 8 for the data
  // header, then samples and padding. Three 8-bit samples give 36 + 3 + 1 = 40, while the data
  // size stays 3.
  u32(36 + dataBytes + (dataBytes & 1));
  out.append("WAVEfmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate * bytes));
  u16(static_cast<std::uint16_t>(bytes));
  u16(static_cast<std::uint16_t>(bits == 8 ? 8 : 16));
  out.append("data");
  u32(dataBytes);
  for (float s : samples) {
    const float v = std::clamp(s, -1.0f, 1.0f);
    if (bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128, so -1, 0 and 1 become 1, 128 and 255.
      out.append(static_cast<char>(static_cast<std::uint8_t>(std::clamp(std::lround(v * 127.0f) + 128, 0L, 255L))));
    } else {
      // The clamp above keeps the result within -32767..32767, so the cast to 16 bits cannot
      // overflow.
      u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))));
    }
  }
  if (dataBytes & 1) out.append('\0');  // chunks are padded to an even length
  return out;
}

}  // namespace quarnel::assetgen
