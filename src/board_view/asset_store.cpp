#include "board_view/asset_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <utility>

namespace quarnel::board_view {

QString BuiltinAssetPath(const QString& name, const QString& extension) {
  return ":/assets/" + name + "." + extension;
}

QImage BuiltinPicture(const QString& name, const QString& extension) {
  return QImage(BuiltinAssetPath(name, extension));
}

QStringList PackCandidates(const QString& programFolder, const QString& fileName) {
  const QDir folder(programFolder);
  return {folder.filePath(fileName), QDir::cleanPath(folder.filePath("../" + fileName))};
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
  const QString folder = ":/" + m_packName + "/";
  const QString exact = folder + name + "." + extension;
  if (QFile::exists(exact)) return exact;
  return folder + name.toLower() + "." + extension;
}

QImage ResourcePack::Picture(const QString& name) const {
  const QString path = Path(name, "png");
  return path.isEmpty() ? QImage() : QImage(path);
}

bool ResourcePack::Has(const QString& name, const QString& extension) const {
  const QString path = Path(name, extension);
  return !path.isEmpty() && QFile::exists(path);
}

}  // namespace quarnel::board_view
