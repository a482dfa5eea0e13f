// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program's pictures and sounds are found. The built-in ones are
// compiled into the program as Qt resources; the board pictures of most
// themes and the spoken squares come in two pack files beside the program
// (Qt binary resource files), loaded by file name while they are needed.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace quarnel::board_view {

// The resource path of a built-in asset: `name` is the asset's name as the
// program knows it ("Logo", "GPopR", "WHod"), `extension` its file type
// ("png", "jpg", "wav").
QString BuiltinAssetPath(const QString& name, const QString& extension = "png");

// A built-in picture; a null image when there is none of that name.
QImage BuiltinPicture(const QString& name, const QString& extension = "png");

// The candidates for a pack file: the program folder first, then the
// folder above it (the program may run from a build or a bin folder).
QStringList PackCandidates(const QString& programFolder, const QString& fileName);
// The same over several folders searched in order (beside the executable,
// then the installed data folder); the folder above is the first one's.
QStringList PackCandidates(const QStringList& folders, const QString& fileName);

// A pack file of pictures or sounds, registered with Qt's resource system
// while it is loaded. Names inside a pack are looked up without regard to
// case: the board pack stores them in lower case.
class ResourcePack {
 public:
  // `packName` is the pack's folder inside the resource file ("boards",
  // "speech").
  explicit ResourcePack(QString packName);
  ~ResourcePack();
  ResourcePack(const ResourcePack&) = delete;
  ResourcePack& operator=(const ResourcePack&) = delete;

  // Registers the first candidate file that Qt accepts. False when none
  // does; the pack then stays unloaded.
  bool Load(const QStringList& candidates);
  void Unload();
  bool IsLoaded() const { return !m_file.isEmpty(); }
  // The file that was registered (empty while unloaded).
  const QString& File() const { return m_file; }

  // The resource path of an entry (its name as given or lower-cased, plus
  // the extension); empty while the pack is not loaded or lacks the entry.
  QString Path(const QString& name, const QString& extension) const;
  QImage Picture(const QString& name) const;
  // Whether the pack holds the entry.
  bool Has(const QString& name, const QString& extension) const;

 private:
  QString m_packName;
  QString m_file;
};

}  // namespace quarnel::board_view
