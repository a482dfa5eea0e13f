// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_view/asset_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <utility>

namespace quarnel::board_view {

QString BuiltinAssetPath(const QString& name, const QString& extension) { return ":/assets/" + name + "." + extension; }

QImage BuiltinPicture(const QString& name, const QString& extension) {
  return QImage(BuiltinAssetPath(name, extension));
}

QStringList PackCandidates(const QString& programFolder, const QString& fileName) {
  return PackCandidates(QStringList{programFolder}, fileName);
}

QStringList PackCandidates(const QStringList& folders, const QString& fileName) {
  QStringList candidates;
  for (const QString& folder : folders) candidates << QDir(folder).filePath(fileName);
  if (!folders.isEmpty()) candidates << QDir::cleanPath(QDir(folders.first()).filePath("../" + fileName));
  candidates.removeDuplicates();
  return candidates;
}

ResourcePack::ResourcePack(QString packName) : m_packName(std::move(packName)) {}

ResourcePack::~ResourcePack() { Unload(); }

bool ResourcePack::Load(const QStringList& candidates) {
  Unload();
  for (const QString& candidate : candidates) {
    if (!QFileInfo(candidate).isFile()) continue;
    if (QResource::registerResource(candidate)) {
      m_file = candidate;
      return true;
    }
  }
  return false;
}

void ResourcePack::Unload() {
  if (m_file.isEmpty()) return;
  QResource::unregisterResource(m_file);
  m_file.clear();
}

QString ResourcePack::Path(const QString& name, const QString& extension) const {
  if (!IsLoaded()) return {};
  // The pack's entries sit in a folder named like the pack, under the
  // pack's own prefix or straight under it.
  const QString folders[] = {":/" + m_packName + "/", ":/" + m_packName + "/" + m_packName + "/"};
  for (const QString& folder : folders)
    for (const QString& file : {name, name.toLower()}) {
      const QString path = folder + file + "." + extension;
      if (QFile::exists(path)) return path;
    }
  return {};
}

QImage ResourcePack::Picture(const QString& name) const {
  const QString path = Path(name, "png");
  return path.isEmpty() ? QImage() : QImage(path);
}

bool ResourcePack::Has(const QString& name, const QString& extension) const { return !Path(name, extension).isEmpty(); }

}  // namespace quarnel::board_view
