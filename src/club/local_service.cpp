// SPDX-License-Identifier: GPL-3.0-or-later
#include "club/local_service.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTcpServer>

#include "club_wire/owner_secret.h"
#include "files/deployment.h"

namespace quarnel::club {

namespace {
// How long a start holds the lock: the service listens well within it, and
// a copy that finds the lock taken sends its request again meanwhile.
constexpr int kStartingMs = 15 * 1000;
}  // namespace

LocalServiceSetup InstalledLocalService(const QString& executableFolder, const QString& dataFolder, int port,
                                        const QString& clubFolder) {
  LocalServiceSetup s;
  const QUrl address(QString::fromUtf8(files::deployment::kAccountServiceAddress.data(),
                                       static_cast<qsizetype>(files::deployment::kAccountServiceAddress.size())));
  s.base.setScheme(address.scheme());
  s.base.setHost(address.host());
  s.base.setPort(port >= 0 ? port : address.port(80));
  s.program = QDir(executableFolder).filePath(QStringLiteral("quarnel-club"));
  // One place per user that no --data moves: the default data folder's.
  QString folder = clubFolder;
  if (folder.isEmpty())
    folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                 .filePath(QStringLiteral("Quarnel/club"));
  s.database = QDir(folder).filePath(QStringLiteral("quarnel-club.db"));
  s.legacyDatabase = QDir(dataFolder).filePath(QStringLiteral("quarnel-club.db"));
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = QDir::tempPath();
  s.secretFile = QDir(runtime).filePath(QStringLiteral("quarnel-club.secret"));
  s.portFile = QDir(runtime).filePath(QStringLiteral("quarnel-club.port"));
  // The port the player's club moved to earlier in this session, unless
  // the environment names one.
  if (port < 0) {
    QFile moved(s.portFile);
    bool ok = false;
    const int remembered = moved.open(QIODevice::ReadOnly) ? moved.read(8).trimmed().toInt(&ok) : 0;
    if (ok && remembered > 0 && remembered <= 65535) s.base.setPort(remembered);
  }
  s.lockFile = QDir(runtime).filePath(QStringLiteral("quarnel-club-%1.lock").arg(s.base.port()));
  return s;
}

LocalService::LocalService(LocalServiceSetup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup)) {
  m_release.setSingleShot(true);
  m_release.setInterval(kStartingMs);
  connect(&m_release, &QTimer::timeout, this, [this] {
    if (m_lock) m_lock->unlock();
  });
}

LocalService::~LocalService() = default;

bool LocalService::Serves(const QUrl& url) const {
  // Only a service on this computer is ever started.
  const QString host = m_setup.base.host();
  if (host != QLatin1String("127.0.0.1") && host != QLatin1String("localhost")) return false;
  return url.scheme() == m_setup.base.scheme() && url.host() == host && url.port(80) == m_setup.base.port(80);
}

bool MoveDatabaseOnce(const QString& from, const QString& to) {
  if (from.isEmpty() || !QFileInfo::exists(from) || QFileInfo::exists(to)) return false;
  QDir().mkpath(QFileInfo(to).absolutePath());
  const QStringList suffixes = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};
  // One file system: each file is renamed, the database last, so a half
  // move leaves the old database whole where it was.
  bool renamed = true;
  for (int i = static_cast<int>(suffixes.size()) - 1; i >= 0 && renamed; --i) {
    const QString f = from + suffixes[i];
    if (QFileInfo::exists(f)) renamed = QFile::rename(f, to + suffixes[i]);
  }
  if (renamed) return true;
  // Another file system: copied, checked byte for byte, then removed.
  for (const QString& suffix : suffixes) {
    const QString f = from + suffix, t = to + suffix;
    if (!QFileInfo::exists(f)) continue;
    const QString part = t + QStringLiteral(".part");
    QFile::remove(part);
    QFile in(f), out(part);
    bool same = QFile::copy(f, part) && in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadOnly);
    while (same && !in.atEnd()) same = in.read(1 << 20) == out.read(1 << 20);
    same = same && out.atEnd();
    if (!same || !QFile::rename(part, t)) {
      QFile::remove(part);
      return false;
    }
  }
  for (const QString& suffix : suffixes) QFile::remove(from + suffix);
  return true;
}

std::optional<QByteArray> LocalService::Secret() {
  if (m_secret) return m_secret;
  QDir().mkpath(QFileInfo(m_setup.secretFile).absolutePath());
  std::string error;
  const auto secret = MakeOwnerSecret(m_setup.secretFile.toStdString(), error);
  if (!secret) return std::nullopt;
  m_secret = QByteArray(secret->data(), static_cast<qsizetype>(secret->size()));
  return m_secret;
}

bool LocalService::MoveAside() {
  if (m_moves >= 2) return false;
  ++m_moves;
  const QUrl from = m_setup.base;
  QTcpServer probe;
  if (!probe.listen(QHostAddress(m_setup.base.host()), 0)) return false;
  const quint16 port = probe.serverPort();
  probe.close();
  m_setup.base.setPort(port);
  m_setup.lockFile =
      QDir(QFileInfo(m_setup.lockFile).absolutePath()).filePath(QStringLiteral("quarnel-club-%1.lock").arg(port));
  m_lock.reset();
  m_proven = false;
  if (!m_setup.portFile.isEmpty()) {
    QSaveFile file(m_setup.portFile);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(QByteArray::number(port) + '\n');
      file.commit();
    }
  }
  emit MovedAside(from, m_setup.base);
  return true;
}

bool LocalService::Start() {
  if (m_lock && m_lock->isLocked()) return true;  // this copy is starting it
  const QFileInfo program(m_setup.program);
  if (!program.isFile() || !program.isExecutable()) return false;
  QDir().mkpath(QFileInfo(m_setup.lockFile).absolutePath());
  m_lock = std::make_unique<QLockFile>(m_setup.lockFile);
  m_lock->setStaleLockTime(kStartingMs);
  // Another copy holds the lock: it is starting the service right now.
  if (!m_lock->tryLock(0)) return m_lock->error() == QLockFile::LockFailedError;
  QDir().mkpath(QFileInfo(m_setup.database).absolutePath());
  // A database an older copy kept in the data folder comes to the
  // player's one place, once, while no service holds it.
  MoveDatabaseOnce(m_setup.legacyDatabase, m_setup.database);
  QStringList arguments = {QStringLiteral("--address"),   m_setup.base.host(),
                           QStringLiteral("--port"),      QString::number(m_setup.base.port(80)),
                           QStringLiteral("--database"),  m_setup.database,
                           QStringLiteral("--idle-exit"), QString::number(m_setup.idleExitSeconds)};
  if (!m_setup.secretFile.isEmpty()) {
    if (!Secret()) {
      m_lock->unlock();
      return false;
    }
    arguments << QStringLiteral("--owner-secret") << m_setup.secretFile;
  }
  QProcess process;
  process.setProgram(m_setup.program);
  process.setArguments(arguments);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.setWorkingDirectory(QFileInfo(m_setup.database).absolutePath());
  qint64 pid = 0;
  if (!process.startDetached(&pid)) {
    m_lock->unlock();
    return false;
  }
  m_pid = pid;
  m_release.start();
  return true;
}

}  // namespace quarnel::club
