// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program_paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "files/constants.h"
#include "files/history_logs.h"

namespace quarnel::app {

// Settles which folders a run uses and makes the data folder fit for a start. The folder queries
// only build paths, and the help search also looks for files, while preparing and locking touch
// the disk. Both of those create the folder when it is absent, so neither depends on the other
// having run first.
QString DefaultDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

QString EndgamesFolder() {
  const QString named = qEnvironmentVariable("QUARNEL_ENDGAMES_FOLDER");
  if (!named.isEmpty()) return QDir(named).absolutePath();
  return QDir(DefaultDataFolder()).filePath(QStringLiteral("endgames"));
}

DataFolderLock::DataFolderLock(const QString& folder) {
  QDir().mkpath(folder);
  const QByteArray path = QFile::encodeName(folder);
  // Close-on-exec keeps the descriptor out of programs started from here; an inherited copy would
  // hold the lock after this process ended.
  const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // LOCK_NB makes a second copy fail at once instead of waiting, and m_fd then stays -1, which
  // Held() reports as false.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  m_fd = fd;
}

DataFolderLock::~DataFolderLock() {
  if (m_fd >= 0) ::close(m_fd);
}

QStringList InstalledFolders(const QString& executableFolder) {
  const QDir exe(executableFolder);
  // For /opt/q/bin the second entry is /opt/q/share/quarnel; cleanPath resolves the ".." in the
  // text alone, so the folder need not exist.
  return {exe.absolutePath(), QDir::cleanPath(exe.absoluteFilePath("../share/quarnel"))};
}

QString PrepareDataFolder(const QString& folder) {
  if (folder.isEmpty()) return QStringLiteral("no data folder");
  const QDir dir(folder);
  if (!dir.mkpath(".")) return QDir::toNativeSeparators(dir.absolutePath()) + ": cannot create the folder";
  const QString club = dir.absoluteFilePath(files::kClubLogFileName);
  const QString net = dir.absoluteFilePath(files::kNetLogFileName);
  // QFileInfo::exists follows links; a dangling one still counts as there.
  const auto present = [](const QString& path) { return QFileInfo(path).exists() || QFileInfo(path).isSymLink(); };
  if (present(club) || present(net)) return {};
  if (auto error = files::WriteClubLog(files::ClubLog{}, club.toStdString()))
    return QString::fromStdString(error->Message());
  if (auto error = files::SaveNetLog(files::NetLog{}, net.toStdString()))
    return QString::fromStdString(error->Message());
  return {};
}

QString HelpPageName(int language) {
  static const char* const kPages[] = {"en.html", "ru.html", "de.html", "fr.html"};
  // An index outside 0 to 3 falls back to English: 2 gives de.html, 7 gives en.html.
  return QString::fromLatin1(kPages[language >= 0 && language < 4 ? language : 0]);
}

QString FindHelpPage(const QStringList& folders, int language) {
  for (const QString& folder : folders) {
    const QString page = QDir(folder).absoluteFilePath("help/" + HelpPageName(language));
    if (QFileInfo(page).isFile()) return page;
  }
  return {};
}

}  // namespace quarnel::app
