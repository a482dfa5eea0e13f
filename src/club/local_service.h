// SPDX-License-Identifier: GPL-3.0-or-later
// The local club that is always there. While the program's club addresses
// are the built-in ones on this computer and nothing answers there, the
// program starts the club service installed beside it, detached, with its
// database in the player's data folder. Every copy of the program on the
// computer uses the one service; a lock file lets only one copy start it,
// and the service ends by itself after some minutes without requests, so
// nobody has to stop it. A real club's address stays a setting: requests to
// any other address never start anything.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace quarnel::club {

struct LocalServiceSetup {
  QUrl base;         // the built-in local address: scheme, host and port
  QString program;   // the service's executable
  QString database;  // its SQLite file
  QString lockFile;  // shared by every copy of the program on the computer
  int idleExitSeconds = 10 * 60;
};

// The setup of the installed program: the built-in address (on `port`
// instead of the built-in port when one is given), the service beside
// `executableFolder`, the database in `dataFolder` and the lock in the
// user's runtime folder.
LocalServiceSetup InstalledLocalService(const QString& executableFolder, const QString& dataFolder, int port = -1);

class LocalService : public QObject {
  Q_OBJECT
 public:
  explicit LocalService(LocalServiceSetup setup, QObject* parent = nullptr);
  ~LocalService() override;

  const LocalServiceSetup& Setup() const { return m_setup; }
  // Whether `url` goes to the built-in local service.
  bool Serves(const QUrl& url) const;
  // Nothing answered at the local address: starts the service unless a
  // copy of the program (this one included) started it a moment ago. True
  // when the service is on its way, so a request is worth sending again.
  bool Start();
  // The process this copy started last (0: none).
  qint64 StartedProcess() const { return m_pid; }

 private:
  LocalServiceSetup m_setup;
  std::unique_ptr<QLockFile> m_lock;
  QTimer m_release;
  qint64 m_pid = 0;
};

}  // namespace quarnel::club
