// SPDX-License-Identifier: GPL-3.0-or-later
#include "club/local_service.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "files/deployment.h"

namespace quarnel::club {

namespace {
// How long a start holds the lock: the service listens well within it, and
// a copy that finds the lock taken sends its request again meanwhile.
constexpr int kStartingMs = 15 * 1000;
}  // namespace

LocalServiceSetup InstalledLocalService(const QString& executableFolder, const QString& dataFolder, int port) {
  LocalServiceSetup s;
  const QUrl address(QString::fromUtf8(files::deployment::kAccountServiceAddress.data(),
                                       static_cast<qsizetype>(files::deployment::kAccountServiceAddress.size())));
  s.base.setScheme(address.scheme());
  s.base.setHost(address.host());
  s.base.setPort(port >= 0 ? port : address.port(80));
  s.program = QDir(executableFolder).filePath(QStringLiteral("quarnel-club"));
  s.database = QDir(dataFolder).filePath(QStringLiteral("quarnel-club.db"));
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = QDir::tempPath();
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
  const QStringList arguments = {QStringLiteral("--address"),   m_setup.base.host(),
                                 QStringLiteral("--port"),      QString::number(m_setup.base.port(80)),
                                 QStringLiteral("--database"),  m_setup.database,
                                 QStringLiteral("--idle-exit"), QString::number(m_setup.idleExitSeconds)};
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
